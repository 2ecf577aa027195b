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
#include "wordsum/check_texts.h"
#include "wordsum/file_reasons.h"
#include "wordsum/name_forms.h"
#include "wordsum/sums_line.h"
#include "wordsum/tagged_sums_line.h"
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

// A line of the sums file that the check counts: a file to sum, or an improperly formatted line.
struct Listed {
    const char* name;  // ended by 00h; nullptr for an improperly formatted line
    std::int32_t expected;
    std::uint32_t number;  // its line number, skipped lines included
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

// "wordsum: WARNING: COUNT WORDS", and what `then` adds.
void WarnOfCount(std::uint32_t count, const CountedWords& words, const char* then = "") {
    char text[128];
    std::snprintf(text, sizeof text, "%s%u%s%s", kWarningText, count, count == 1 ? words.one : words.more,
                  then);
    Complain(text);
}

// What one check counts.
struct CheckCounts {
    std::uint32_t improper = 0;
    std::uint32_t mismatched = 0;
    bool stopped = false;         // a listed file could not be read: the run stopped there
    std::uint32_t unchecked = 0;  // the listed files after it
};

// The closing warnings, in md5sum's order and words.
void WarnOfCounts(const CheckCounts& counts) {
    if (counts.improper > 0) {
        WarnOfCount(counts.improper, kImproperLines);
    }
    char text[128];
    if (counts.stopped) {
        std::snprintf(text, sizeof text, "%s%s", kWarningText, kUnreadFileText);
        Complain(text);
    }
    if (counts.unchecked > 0) {
        std::snprintf(text, sizeof text, "%s%s%u%s", kWarningText, kRunStoppedText, counts.unchecked,
                      kUncheckedText);
        Complain(text);
    }
    if (counts.mismatched > 0) {
        WarnOfCount(counts.mismatched, kMismatches);
    }
}

// The verdict on one listed file that the run summed, or at which it stopped.
void Judge(const Listed& line, const FileSum& result, CheckReport report, CheckCounts& counts) {
    if (result.end != SumEnd::Summed) {
        // The reason first, then the verdict, as md5sum gives them.
        counts.stopped = true;
        char reason[sizeof FileSum::report + 32];
        Complain(line.name, FileReason(line.name, result, reason));
        if (report != CheckReport::None) {
            PrintVerdict(line.name, "FAILED open or read");
        }
    } else if (result.sum != line.expected) {
        ++counts.mismatched;
        if (report != CheckReport::None) {
            PrintVerdict(line.name, "FAILED");
        }
    } else if (report == CheckReport::Every) {
        PrintVerdict(line.name, "OK");
    }
}

// Goes through the `count` lines in `lines` in order: each improperly formatted one counted (and
// named with --warn), the files summed as one run against their sums. After a file that cannot be
// opened or read the run stops, but the lines after it are still counted. Returns 0 when the check
// passed.
int RunCheck(const char* path, const Listed lines[], std::uint32_t count, const char* const names[],
             std::uint32_t listed, const CheckOptions& options) {
    SumsInChild run(names, static_cast<int>(listed));
    CheckCounts counts;
    for (std::uint32_t i = 0; i < count; ++i) {
        const Listed& line = lines[i];
        FileSum result;
        if (line.name == nullptr) {
            ++counts.improper;
            if (options.warn && options.report != CheckReport::None) {
                char number[16];
                std::snprintf(number, sizeof number, "%u", line.number);
                Complain(path, number, kImproperLineText);
            }
        } else if (counts.stopped || !run.Next(result)) {
            ++counts.unchecked;
        } else if (result.end == SumEnd::NotStarted) {
            // No file was tried: the run itself could not start.
            ComplainOfRun("cannot start the sum", std::strerror(result.readError));
            return 1;
        } else {
            Judge(line, result, options.report, counts);
        }
    }
    if (listed == 0) {
        // md5sum says so even with --status: nothing was checked.
        Complain(path, kNoProperLinesText);
        return 1;
    }
    if (options.report != CheckReport::None) {
        WarnOfCounts(counts);
    }
    const bool improperFails = options.strict && counts.improper > 0;
    return counts.mismatched > 0 || counts.stopped || improperFails ? 1 : 0;
}

}  // namespace

int CheckSumsFile(const char* path, const CheckOptions& options) {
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
    std::uint32_t number = 0;
    std::uint32_t counted = 0;
    std::uint32_t listed = 0;
    ForEachLine(text.memory, size, [&](char* begin, char* end) {
        ++number;
        Listed line{nullptr, 0, number};
        char* name = nullptr;
        char* nameEnd = nullptr;
        switch (ParseAnySumsLine(begin, end, line.expected, name, nameEnd)) {
        case SumsLineKind::Skipped: return;
        case SumsLineKind::Improper: break;
        case SumsLineKind::Listed:
            *nameEnd = '\0';
            line.name = name;
            names.memory[listed++] = name;
            break;
        }
        lines.memory[counted++] = line;
    });
    return RunCheck(path, lines.memory, counted, names.memory, listed, options);
}
