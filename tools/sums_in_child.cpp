// The child sums and writes one record per file down a pipe; whatever the file calls write goes to a
// temporary file, which the parent reads once the child has gone.
#include "tools/sums_in_child.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/data_segment.h"
#include "tools/run_order_sum.h"

namespace {

// DOS reads the name through DS:DX.
AUTHEN_MODULE_DATA char dosName[kSumNameCapacity];

struct Record {
    SumEnd end;
    std::int32_t sum;
    std::int16_t openCode;
};

bool WriteRecord(int fd, const Record& record) {
    return ::write(fd, &record, sizeof record) == static_cast<ssize_t>(sizeof record);
}

[[noreturn]] void SumInChild(const char* const names[], int count, int recordFd, int reportFd) {
    if (::dup2(reportFd, STDOUT_FILENO) < 0) {
        ::_exit(1);
    }
    for (int i = 0; i < count; ++i) {
        std::strncpy(dosName, names[i], sizeof dosName - 1);
        std::int16_t handleOrCode = 0;
        if (!OpenForSumming(dosName, handleOrCode)) {
            WriteRecord(recordFd, {SumEnd::NotOpened, 0, handleOrCode});
            ::_exit(0);
        }
        if (!WriteRecord(recordFd, {SumEnd::Summed, SumOpenedFile(handleOrCode), 0})) {
            ::_exit(1);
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

int SumFilesInChild(const char* const names[], int count, FileSum results[]) {
    int records[2];
    std::FILE* report = std::tmpfile();
    if (report == nullptr || ::pipe(records) != 0) {
        std::perror("run-order sums");
        if (report != nullptr) std::fclose(report);
        results[0] = FileSum{};
        return count > 0 ? 1 : 0;
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(records[0]);
        SumInChild(names, count, records[1], ::fileno(report));
    }
    ::close(records[1]);
    int filled = 0;
    Record record{};
    while (child > 0 && filled < count) {
        const ssize_t got = ::read(records[0], &record, sizeof record);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got != static_cast<ssize_t>(sizeof record)) {
            break;
        }
        results[filled] = FileSum{};
        results[filled].end = record.end;
        results[filled].sum = record.sum;
        results[filled].openCode = record.openCode;
        ++filled;
        if (record.end != SumEnd::Summed) {
            break;
        }
    }
    ::close(records[0]);
    if (child > 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    const bool stopped = filled > 0 && results[filled - 1].end != SumEnd::Summed;
    if (filled < count && !stopped) {
        results[filled] = FileSum{};
        ReadReport(report, results[filled].report);
        ++filled;
    }
    std::fclose(report);
    return filled;
}
