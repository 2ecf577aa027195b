// The child decodes with standard input and output on /dev/null, so that a fatal report neither shows
// nor waits for a key, and writes the tables down a pipe.
#include "tools/wordsum/tables_in_child.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// Leaves through _exit, so the exit handlers and stdio buffers inherited from the parent are not
// run or flushed a second time.
[[noreturn]] void DecodeInChild(const std::int16_t* items, std::uint16_t itemCount, int tablesFd) {
    const int quiet = ::open("/dev/null", O_RDWR);
    if (quiet < 0 || ::dup2(quiet, STDIN_FILENO) < 0 || ::dup2(quiet, STDOUT_FILENO) < 0) {
        ::_exit(1);
    }
    DecodeTableStream(items, itemCount);
    DecodedTables tables{};
    // The decoder's entries count from 1, the table's from 0: sums[0] takes ExpectedSums[1].
    for (int j = 0; j < kMaxCheckedFiles; ++j) {
        tables.sums[j] = ExpectedSums[j + 1];
        tables.names[j] = CheckedFiles[j + 1];
    }
    const bool written = ::write(tablesFd, &tables, sizeof tables) == static_cast<ssize_t>(sizeof tables);
    ::_exit(written ? 0 : 1);
}

}  // namespace

Decoding DecodeTablesInChild(const std::int16_t* items, std::uint16_t itemCount, DecodedTables& tables) {
    int ends[2];
    if (::pipe(ends) != 0) {
        return Decoding::NoChild;
    }
    // Output still buffered at the fork would be copied into the child and could be printed twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        DecodeInChild(items, itemCount, ends[1]);
    }
    const int forkError = errno;
    ::close(ends[1]);
    ssize_t got = -1;
    if (child > 0) {
        // With the parent's write end closed, a child that dies during decoding gives end of file,
        // so `got` is 0 instead of the read blocking.
        do {
            got = ::read(ends[0], &tables, sizeof tables);
        } while (got < 0 && errno == EINTR);
        int status = 0;
        // Reaps the child; its status is ignored, as the byte count alone decides the result.
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(ends[0]);
    if (child < 0) {
        errno = forkError;
        return Decoding::NoChild;
    }
    return got == static_cast<ssize_t>(sizeof tables) ? Decoding::Decoded : Decoding::NotDecoded;
}
