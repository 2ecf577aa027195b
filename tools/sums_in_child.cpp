// The child sums and writes one record per file down a pipe; whatever the file calls write goes to a
// temporary file, which the parent reads once the child has gone.
#include "tools/sums_in_child.h"

#include <sys/wait.h>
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

bool WriteRecord(int fd, const Record& record) {
    return ::write(fd, &record, sizeof record) == static_cast<ssize_t>(sizeof record);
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

[[noreturn]] void SumInChild(const char* const names[], int count, int recordFd, int reportFd) {
    if (::dup2(reportFd, STDOUT_FILENO) < 0) {
        ::_exit(1);
    }
    for (int i = 0; i < count; ++i) {
        const bool standardInput = std::strcmp(names[i], kStandardInputName) == 0;
        const Record record = standardInput ? SumStandardInput() : SumNamedFile(names[i]);
        if (!WriteRecord(recordFd, record) || record.end != SumEnd::Summed) {
            ::_exit(0);
        }
    }
    ::_exit(0);
}

// The file calls' report on one line: each run of blanks and line ends as one blank, none at the end.
void ReadReport(std::FILE* file, char (&report)[sizeof FileSum::report]) {
    std::rewind(file);
    std::size_t length = 0;
    for (int c = std::fgetc(file); c != EOF && length + 1 < sizeof report; c = std::fgetc(file)) {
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
    int records[2];
    report_ = std::tmpfile();
    if (report_ == nullptr || ::pipe(records) != 0) {
        std::perror("run-order sums");
        return;
    }
    std::fflush(nullptr);
    child_ = ::fork();
    if (child_ == 0) {
        ::close(records[0]);
        SumInChild(names, count, records[1], ::fileno(report_));
    }
    ::close(records[1]);
    records_ = records[0];
    if (child_ < 0) {
        std::perror("run-order sums");
    }
}

SumsInChild::~SumsInChild() {
    Finish();
    if (report_ != nullptr) {
        std::fclose(report_);
    }
}

// Closing the records first ends a child that still has files to sum, should the caller stop early.
void SumsInChild::Finish() {
    if (records_ >= 0) {
        ::close(records_);
        records_ = -1;
    }
    if (child_ > 0) {
        int status = 0;
        while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
        child_ = -1;
    }
}

bool SumsInChild::Next(FileSum& result) {
    if (stopped_ || given_ >= count_) {
        return false;
    }
    result = FileSum{};
    Record record{};
    ssize_t got = -1;
    if (child_ > 0) {
        do {
            got = ::read(records_, &record, sizeof record);
        } while (got < 0 && errno == EINTR);
    }
    ++given_;
    if (got != static_cast<ssize_t>(sizeof record)) {
        // The child ended inside the file calls: only their report says why, once it has gone.
        stopped_ = true;
        Finish();
        if (report_ != nullptr) {
            ReadReport(report_, result.report);
        }
        return true;
    }
    result.end = record.end;
    result.sum = record.sum;
    result.openCode = record.openCode;
    result.readError = record.readError;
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
    case SumEnd::NameTooLong: return "name too long";
    case SumEnd::NotSummed: break;
    }
    std::snprintf(text, sizeof text, "cannot be summed (%s)",
                  result.report[0] != '\0' ? result.report : "no report");
    return text;
}
