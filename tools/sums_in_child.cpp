// The child sums and puts one record per file into a ring in shared memory, counted by two
// process-shared semaphores; whatever the file calls write goes to its standard output, a memory file
// that the parent has mapped and no longer holds open, and reads once the child has gone.
#include "tools/sums_in_child.h"

#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "check/word_sum.h"
#include "platform/data_segment.h"
#include "tools/run_order_sum.h"

namespace {

// DOS reads the name through DS:DX.
AUTHEN_MODULE_DATA char dosName[kSumNameCapacity];

struct Record {
    SumEnd end;
    std::int32_t sum;
    std::int16_t openCode;
    int readError;
};

// What the child's standard output may hold that the parent looks at: far more than a report.
constexpr std::size_t kReportBytes = 4096;
// How long the parent waits for a record before it looks whether the child has gone.
constexpr long kChildCheckNanoseconds = 50'000'000;

}  // namespace

// The child runs ahead of the parent by up to a ring of records.
struct SharedRecords {
    static constexpr int kSlots = 64;
    sem_t filled;  // records put and not yet taken
    sem_t room;    // slots free
    Record slots[kSlots];
};

namespace {

void PutRecord(SharedRecords& shared, int index, const Record& record) {
    while (sem_wait(&shared.room) != 0) {
    }
    shared.slots[index % SharedRecords::kSlots] = record;
    sem_post(&shared.filled);
}

// Fills `piece` from standard input up to `size` bytes, over as many reads as a pipe or terminal
// needs: fewer only at its end. -errno when a read fails.
long FillPiece(unsigned char* piece, long size) {
    long filled = 0;
    while (filled < size) {
        const ssize_t got = ::read(STDIN_FILENO, piece + filled, static_cast<std::size_t>(size - filled));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return -errno;
        }
        if (got == 0) {
            break;
        }
        filled += got;
    }
    return filled;
}

// Standard input summed as SumFile sums a file: each piece placed in ReadBuffer as a read places it,
// and only a full piece leads to another.
Record SumStandardInput() {
    auto* piece = reinterpret_cast<unsigned char*>(ReadBuffer);
    long filled = 0;
    do {
        filled = FillPiece(piece, kReadRequestCount);
        if (filled < 0) {
            return {SumEnd::NotRead, 0, 0, static_cast<int>(-filled)};
        }
        SumPiece(static_cast<std::int16_t>(filled));
    } while (filled == kReadRequestCount);
    const std::int32_t sum = WordSum;
    WordSum = 0;
    return {SumEnd::Summed, sum, 0, 0};
}

Record SumNamedFile(const char* name) {
    if (std::strlen(name) >= sizeof dosName) {
        return {SumEnd::NameTooLong, 0, 0, 0};
    }
    std::strcpy(dosName, name);
    std::int16_t handleOrCode = 0;
    if (!OpenForSumming(dosName, handleOrCode)) {
        return {SumEnd::NotOpened, 0, handleOrCode, 0};
    }
    return {SumEnd::Summed, SumOpenedFile(handleOrCode), 0, 0};
}

// The report goes to `reportFd` as standard output, which leaves the descriptor it came in free for
// the file being summed.
[[noreturn]] void SumInChild(const char* const names[], int count, SharedRecords& shared, int reportFd) {
    if (::dup2(reportFd, STDOUT_FILENO) < 0) {
        ::_exit(1);
    }
    ::close(reportFd);
    for (int i = 0; i < count; ++i) {
        const bool standardInput = std::strcmp(names[i], kStandardInputName) == 0;
        const Record record = standardInput ? SumStandardInput() : SumNamedFile(names[i]);
        PutRecord(shared, i, record);
        if (record.end != SumEnd::Summed) {
            ::_exit(0);
        }
    }
    ::_exit(0);
}

// The file calls' report on one line: each run of blanks and line ends as one blank, none at the end.
void ReadReport(const char* written, char (&report)[sizeof FileSum::report]) {
    std::size_t length = 0;
    for (std::size_t at = 0; at < kReportBytes && written[at] != '\0' && length + 1 < sizeof report; ++at) {
        const char c = written[at];
        const bool blank = c == ' ' || c == '\r' || c == '\n';
        if (!blank) {
            report[length++] = static_cast<char>(c);
        } else if (length > 0 && report[length - 1] != ' ') {
            report[length++] = ' ';
        }
    }
    while (length > 0 && report[length - 1] == ' ') {
        --length;
    }
    report[length] = '\0';
}

}  // namespace

SumsInChild::SumsInChild(const char* const names[], int count) : count_(count) {
    void* shared =
        ::mmap(nullptr, sizeof(SharedRecords), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        startError_ = errno;
        return;
    }
    records_ = static_cast<SharedRecords*>(shared);
    if (sem_init(&records_->filled, 1, 0) != 0 || sem_init(&records_->room, 1, SharedRecords::kSlots) != 0) {
        startError_ = errno;
        return;
    }
    const int reportFd = ::memfd_create("wordsum report", MFD_CLOEXEC);
    void* report = MAP_FAILED;
    if (reportFd >= 0 && ::ftruncate(reportFd, kReportBytes) == 0) {
        report = ::mmap(nullptr, kReportBytes, PROT_READ, MAP_SHARED, reportFd, 0);
    }
    if (report == MAP_FAILED) {
        startError_ = errno;
        if (reportFd >= 0) {
            ::close(reportFd);
        }
        return;
    }
    report_ = static_cast<const char*>(report);
    std::fflush(nullptr);
    child_ = ::fork();
    if (child_ == 0) {
        SumInChild(names, count, *records_, reportFd);
    }
    startError_ = child_ < 0 ? errno : 0;
    ::close(reportFd);
}

SumsInChild::~SumsInChild() {
    Finish();
    if (report_ != nullptr) {
        ::munmap(const_cast<char*>(report_), kReportBytes);
    }
    if (records_ != nullptr) {
        ::munmap(records_, sizeof(SharedRecords));
    }
}

// A child that still has files to sum when the caller stops early is not waited for.
void SumsInChild::Finish() {
    if (child_ > 0) {
        if (!stopped_ && given_ < count_) {
            ::kill(child_, SIGKILL);
        }
        int status = 0;
        while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
        child_ = -1;
    }
}

// True once a record is there to take; false when the child has gone without putting one.
bool SumsInChild::WaitForRecord() {
    while (true) {
        timespec until{};
        ::clock_gettime(CLOCK_MONOTONIC, &until);
        until.tv_nsec += kChildCheckNanoseconds;
        if (until.tv_nsec >= 1'000'000'000) {
            until.tv_nsec -= 1'000'000'000;
            ++until.tv_sec;
        }
        if (sem_clockwait(&records_->filled, CLOCK_MONOTONIC, &until) == 0) {
            return true;
        }
        int status = 0;
        if (::waitpid(child_, &status, WNOHANG) == child_) {
            child_ = -1;
            // A record put just before the end is still to be taken.
            return sem_trywait(&records_->filled) == 0;
        }
    }
}

bool SumsInChild::Next(FileSum& result) {
    if (stopped_ || given_ >= count_) {
        return false;
    }
    result = FileSum{};
    ++given_;
    if (child_ <= 0) {
        stopped_ = true;
        result.end = SumEnd::NotStarted;
        result.readError = startError_;
        return true;
    }
    if (!WaitForRecord()) {
        // The child ended inside the file calls: only their report says why, once it has gone.
        stopped_ = true;
        Finish();
        ReadReport(report_, result.report);
        return true;
    }
    const Record& record = records_->slots[(given_ - 1) % SharedRecords::kSlots];
    result.end = record.end;
    result.sum = record.sum;
    result.openCode = record.openCode;
    result.readError = record.readError;
    sem_post(&records_->room);
    stopped_ = record.end != SumEnd::Summed;
    return true;
}

int SumFilesInChild(const char* const names[], int count, FileSum results[]) {
    SumsInChild run(names, count);
    int filled = 0;
    while (run.Next(results[filled])) {
        ++filled;
    }
    return filled;
}

const char* NotSummedReason(const FileSum& result, char (&text)[sizeof FileSum::report + 32]) {
    switch (result.end) {
    case SumEnd::Summed: return "summed";
    case SumEnd::NotOpened: return OpenErrorReason(result.openCode);
    case SumEnd::NotRead: return std::strerror(result.readError);
    case SumEnd::NotStarted:
        std::snprintf(text, sizeof text, "cannot start the sum: %s", std::strerror(result.readError));
        return text;
    case SumEnd::NameTooLong: return "name too long";
    case SumEnd::NotSummed: break;
    }
    std::snprintf(text, sizeof text, "cannot be summed (%s)",
                  result.report[0] != '\0' ? result.report : "no report");
    return text;
}
