// The child decodes with standard input and output on /dev/null, so that a fatal report neither shows
// nor waits for a key, and hands the tables back in shared memory: the parent needs no descriptor for
// it beyond the program file it reads.
#include "wordsum/tables_in_child.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

struct SharedTables {
    bool decoded;
    DecodedTables tables;
};

// Standard input closed first, so that /dev/null takes its number and needs no descriptor more.
[[noreturn]] void DecodeInChild(const std::int16_t* items, std::uint16_t itemCount, SharedTables& shared) {
    ::close(STDIN_FILENO);
    if (::open("/dev/null", O_RDWR) != STDIN_FILENO || ::dup2(STDIN_FILENO, STDOUT_FILENO) < 0) {
        ::_exit(1);
    }
    DecodeTableStream(items, itemCount);
    for (int j = 0; j < kMaxCheckedFiles; ++j) {
        shared.tables.sums[j] = ExpectedSums[j + 1];
        shared.tables.names[j] = CheckedFiles[j + 1];
    }
    shared.decoded = true;
    ::_exit(0);
}

}  // namespace

Decoding DecodeTablesInChild(const std::int16_t* items, std::uint16_t itemCount, DecodedTables& tables) {
    void* mapped =
        ::mmap(nullptr, sizeof(SharedTables), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return Decoding::NoChild;
    }
    auto* shared = static_cast<SharedTables*>(mapped);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        DecodeInChild(items, itemCount, *shared);
    }
    const int forkError = errno;
    if (child > 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    const bool decoded = child > 0 && shared->decoded;
    if (decoded) {
        tables = shared->tables;
    }
    ::munmap(mapped, sizeof(SharedTables));
    if (child < 0) {
        errno = forkError;
        return Decoding::NoChild;
    }
    return decoded ? Decoding::Decoded : Decoding::NotDecoded;
}
