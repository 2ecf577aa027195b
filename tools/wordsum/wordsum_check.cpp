// The sums file is held whole, its lines turned into names ending in 00h in place, and the run is
// given them all at once, as one run in one child.
#include "tools/wordsum/wordsum_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/sums_in_child.h"
#include "tools/wordsum/sums_line.h"
#include "tools/wordsum/tool_output.h"

namespace {

// What malloc gave, given back at the end of the scope.
template <typename T>
struct Held {
    T* memory = nullptr;
    ~Held() { std::free(memory); }
};

// The whole of `fd` in `text`, with one byte more for a 00h; false with errno when it cannot be read
// or held.
bool ReadWhole(int fd, Held<char>& text, std::size_t& size) {
    std::size_t capacity = 0;
    size = 0;
    while (true) {
        if (size + 1 >= capacity) {
            capacity = capacity == 0 ? 4096 : capacity * 2;
            void* grown = std::realloc(text.memory, capacity);
            if (grown == nullptr) {
                errno = ENOMEM;
                return false;
            }
            text.memory = static_cast<char*>(grown);
        }
        const ssize_t got = ::read(fd, text.memory + size, capacity - 1 - size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        size += static_cast<std::size_t>(got);
    }
}

bool ReadSumsFile(const char* path, Held<char>& text, std::size_t& size) {
    const bool standardInput = std::strcmp(path, kStandardInputName) == 0;
    const int fd = standardInput ? STDIN_FILENO : ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool read = ReadWhole(fd, text, size);
    const int readError = errno;
    if (!standardInput) {
        ::close(fd);
    }
    errno = readError;
    return read;
}

// Visits every line of `text` (its line end, LF or CR LF, taken off), calling `visit(number, begin,
// end)`: the last line need not end in LF.
template <typename Visit>
void ForEachLine(char* text, std::size_t size, Visit visit) {
    std::uint32_t number = 0;
    char* begin = text;
    char* const textEnd = text + size;
    while (begin < textEnd) {
        char* end = static_cast<char*>(std::memchr(begin, '\n', static_cast<std::size_t>(textEnd - begin)));
        char* const next = end == nullptr ? textEnd : end + 1;
        if (end == nullptr) {
            end = textEnd;
        }
        if (end > begin && end[-1] == '\r') {
            --end;
        }
        visit(++number, begin, end);
        begin = next;
    }
}

void PrintVerdict(const char* name, const char* verdict) {
    Print(name);
    Print(": ");
    Print(verdict);
    Print("\n");
}

// Sums the `count` files in `names` as one run against `expected`: 0 when every one matched.
int RunCheck(const char* const names[], const std::int32_t expected[], int count, CheckReport report) {
    SumsInChild run(names, count);
    FileSum result;
    int failed = 0;
    for (int i = 0; run.Next(result); ++i) {
        if (result.end != SumEnd::Summed) {
            ++failed;
            if (report != CheckReport::None) {
                PrintVerdict(names[i], "FAILED open or read");
            }
            // Later sums would depend on the bytes this file left in the read buffer: the run stops.
            char reason[sizeof FileSum::report + 32];
            Complain(names[i], NotSummedReason(result, reason));
            break;
        }
        if (result.sum != expected[i]) {
            ++failed;
            if (report != CheckReport::None) {
                PrintVerdict(names[i], "FAILED");
            }
        } else if (report == CheckReport::Every) {
            PrintVerdict(names[i], "OK");
        }
    }
    if (failed > 0 && report != CheckReport::None) {
        char counts[64];
        std::snprintf(counts, sizeof counts, "%d of %d files did NOT match", failed, count);
        Complain("WARNING", counts);
    }
    return failed > 0 ? 1 : 0;
}

}  // namespace

int CheckSumsFile(const char* path, CheckReport report) {
    Held<char> text;
    std::size_t size = 0;
    if (!ReadSumsFile(path, text, size)) {
        Complain(path, std::strerror(errno));
        return 1;
    }
    int count = 0;
    bool wellFormed = true;
    ForEachLine(text.memory, size, [&](std::uint32_t number, const char* begin, const char* end) {
        std::int32_t sum = 0;
        const char* name = nullptr;
        if (ParseSumsLine(begin, end, sum, name)) {
            ++count;
            return;
        }
        char line[16];
        std::snprintf(line, sizeof line, "%u", number);
        Complain(path, line, "improperly formatted line");
        wellFormed = false;
    });
    if (!wellFormed) {
        return 1;
    }
    if (count == 0) {
        Complain(path, "no properly formatted lines found");
        return 1;
    }
    Held<const char*> names{static_cast<const char**>(std::malloc(sizeof(const char*) * count))};
    Held<std::int32_t> expected{static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t) * count))};
    if (names.memory == nullptr || expected.memory == nullptr) {
        Complain(path, std::strerror(ENOMEM));
        return 1;
    }
    int listed = 0;
    ForEachLine(text.memory, size, [&](std::uint32_t, char* begin, char* end) {
        const char* name = nullptr;
        ParseSumsLine(begin, end, expected.memory[listed], name);
        *end = '\0';
        names.memory[listed++] = name;
    });
    return RunCheck(names.memory, expected.memory, count, report);
}
