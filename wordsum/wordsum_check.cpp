// The sums file is held whole, its lines turned into names ending in 00h in place, and the run is
// given them all at once, as one run in one child.
#include "wordsum/wordsum_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/sums_in_child.h"
#include "wordsum/name_forms.h"
#include "wordsum/sums_line.h"
#include "wordsum/tool_output.h"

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

// Visits every line of `text` (its line end, LF or CR LF, taken off), calling `visit(begin, end)`:
// the last line need not end in LF.
template <typename Visit>
void ForEachLine(char* text, std::size_t size, Visit visit) {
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
        visit(begin, end);
        begin = next;
    }
}

// A line of the sums file as the check meets it: a file to sum, or an improperly formatted line.
struct Listed {
    const char* name;  // ended by 00h; nullptr for an improperly formatted line
    std::int32_t expected;
};

void PrintVerdict(const char* name, const char* verdict) {
    const auto length = static_cast<std::uint32_t>(std::strlen(name));
    if (NameNeedsEscapes(name, static_cast<std::uint16_t>(length))) {
        Print("\\");
    }
    PrintName(name, length);
    Print(": ");
    Print(verdict);
    Print("\n");
}

void ComplainAboutLine(const char* path, std::uint32_t number) {
    char line[16];
    std::snprintf(line, sizeof line, "%u", number);
    Complain(path, line, "improperly formatted line");
}

// Goes through the `count` lines in `lines` in order: each improperly formatted one named, the files
// summed as one run against their sums. After a file that cannot be opened or read the run stops,
// but the lines after it are still counted and named. Returns 0 when every line was a file that matched.
int RunCheck(const char* path, const Listed lines[], std::uint32_t count, const char* const names[],
             std::uint32_t listed, CheckReport report) {
    SumsInChild run(names, static_cast<int>(listed));
    bool stopped = false;
    std::uint32_t failed = 0;
    std::uint32_t improper = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const Listed& line = lines[i];
        if (line.name == nullptr) {
            ++improper;
            if (report != CheckReport::None) {
                ComplainAboutLine(path, i + 1);
            }
            continue;
        }
        FileSum result;
        if (stopped || !run.Next(result)) {
            continue;
        }
        if (result.end == SumEnd::NotStarted) {
            // No file was tried: the run itself could not start.
            ComplainOfRun("cannot start the sum", std::strerror(result.readError));
            return 1;
        }
        if (result.end != SumEnd::Summed) {
            ++failed;
            stopped = true;
            if (report != CheckReport::None) {
                PrintVerdict(line.name, "FAILED open or read");
            }
            // Later sums would depend on the bytes this file left in the read buffer: the run stops.
            char reason[sizeof FileSum::report + 32];
            Complain(line.name, NotSummedReason(result, reason));
        } else if (result.sum != line.expected) {
            ++failed;
            if (report != CheckReport::None) {
                PrintVerdict(line.name, "FAILED");
            }
        } else if (report == CheckReport::Every) {
            PrintVerdict(line.name, "OK");
        }
    }
    if (listed == 0) {
        Complain(path, "no properly formatted lines found");
        return 1;
    }
    char counts[64];
    if (improper > 0 && report != CheckReport::None) {
        std::snprintf(counts, sizeof counts,
                      improper == 1 ? "%u line is improperly formatted" : "%u lines are improperly formatted",
                      improper);
        Complain("WARNING", counts);
    }
    if (failed > 0 && report != CheckReport::None) {
        std::snprintf(counts, sizeof counts, "%u of %u files did NOT match", failed, listed);
        Complain("WARNING", counts);
    }
    return failed > 0 || improper > 0 ? 1 : 0;
}

}  // namespace

int CheckSumsFile(const char* path, CheckReport report) {
    Held<char> text;
    std::size_t size = 0;
    if (!ReadSumsFile(path, text, size)) {
        Complain(path, std::strerror(errno));
        return 1;
    }
    std::uint32_t count = 0;
    ForEachLine(text.memory, size, [&count](char*, char*) { ++count; });
    Held<Listed> lines{static_cast<Listed*>(std::malloc(sizeof(Listed) * (count + 1)))};
    Held<const char*> names{static_cast<const char**>(std::malloc(sizeof(const char*) * (count + 1)))};
    if (lines.memory == nullptr || names.memory == nullptr) {
        Complain(path, std::strerror(ENOMEM));
        return 1;
    }
    std::uint32_t at = 0;
    std::uint32_t listed = 0;
    ForEachLine(text.memory, size, [&](char* begin, char* end) {
        Listed& line = lines.memory[at++];
        char* name = nullptr;
        char* nameEnd = nullptr;
        line.name = nullptr;
        if (ParseSumsLine(begin, end, line.expected, name, nameEnd)) {
            *nameEnd = '\0';
            line.name = name;
            names.memory[listed++] = name;
        }
    });
    return RunCheck(path, lines.memory, count, names.memory, listed, report);
}
