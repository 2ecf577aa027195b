// The search reads the file through a window that always holds the bytes of a whole candidate: a
// stream that decodes is bounded by the tables' capacities, so no candidate needs more than that.
// Each candidate costs at most that bound, and the decoder runs only on one that is known to decode.
#include "wordsum/tables_in_program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/checked_file_names.h"
#include "wordsum/decodable_stream.h"

namespace {

constexpr std::uint16_t kSumItems = 2 * kMaxCheckedFiles;
// A name longer than its capacity, or a line longer than its own and its 0, ends the decoding.
constexpr std::uint16_t kMaxStreamItems =
    kSumItems + kMaxCheckedFiles * kCheckedFileNameCapacity + kNoticeLineCount * (kNoticeLineCapacity + 1);
constexpr std::uint32_t kItemWidths[] = {2, 4};
constexpr std::uint32_t kWidestItem = 4;
constexpr std::uint32_t kLookBehind = kSumItems * kWidestItem;
constexpr std::uint32_t kLookAhead = kMaxStreamItems * kWidestItem;

constexpr std::uint32_t NameCodeCount() {
    std::uint32_t count = 0;
    for (const char* name : kCheckedFileNames) {
        for (const char* c = name; *c != '\0'; ++c) {
            ++count;
        }
    }
    return count;
}
constexpr std::uint32_t kNameCodes = NameCodeCount();

// The window, with room to slide on after keeping the look-behind and a whole look-ahead.
unsigned char window[4 * (kLookBehind + kLookAhead)];
std::uint32_t windowFill;
std::int16_t items[kMaxStreamItems];

// The names' codes at one width: the pattern looked for.
struct NamePattern {
    std::uint32_t width;
    std::uint32_t length;
    unsigned char bytes[kNameCodes * kWidestItem];
};

NamePattern PatternOf(std::uint32_t width) {
    NamePattern pattern{width, kNameCodes * width, {}};
    std::uint32_t at = 0;
    for (const char* name : kCheckedFileNames) {
        for (const char* c = name; *c != '\0'; ++c) {
            pattern.bytes[at] = static_cast<unsigned char>(*c);
            at += width;
        }
    }
    return pattern;
}

// Reads until the window holds `wanted` bytes or the file ends; false with errno on a failed read.
bool FillWindow(int fd, std::uint32_t wanted, bool& ended) {
    while (!ended && windowFill < wanted) {
        const ssize_t got = ::read(fd, window + windowFill, sizeof window - windowFill);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        ended = got == 0;
        windowFill += static_cast<std::uint32_t>(got);
    }
    return true;
}

// Item `index` of a candidate starting at window[start], as the decoder would take it: false past the
// window's bytes or the longest stream, and at a 32-bit item out of the 16-bit range, which ends the
// stream, for the decoder could not have been given it.
bool ItemAt(std::uint32_t start, std::uint32_t width, std::uint32_t index, std::int16_t& item) {
    if (index >= kMaxStreamItems || (windowFill - start) / width <= index) {
        return false;
    }
    const unsigned char* bytes = window + start + index * width;
    std::uint32_t value = 0;
    for (std::uint32_t b = width; b-- > 0;) {
        value = value << 8 | bytes[b];
    }
    if (width == 4 && value + 0x8000u > 0xFFFFu) {
        return false;
    }
    item = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    return true;
}

// The whole candidate into `items`, as ItemAt gives it; returns how many items it holds.
std::uint16_t ItemsAt(std::uint32_t start, std::uint32_t width) {
    std::uint16_t count = 0;
    while (ItemAt(start, width, count, items[count])) {
        ++count;
    }
    return count;
}

TablesSearch Search(int fd, DecodedTables& tables, int& error) {
    const NamePattern patterns[] = {PatternOf(kItemWidths[0]), PatternOf(kItemWidths[1])};
    windowFill = 0;
    bool ended = false;
    std::uint32_t at = 0;          // the window position looked at next
    std::uint64_t fileOffset = 0;  // of window[0]
    while (true) {
        if (at + kLookAhead > sizeof window && at > kLookBehind) {
            // Slide the window on, keeping what a candidate at `at` may start with.
            const std::uint32_t drop = at - kLookBehind;
            std::memmove(window, window + drop, windowFill - drop);
            windowFill -= drop;
            at -= drop;
            fileOffset += drop;
        }
        if (!FillWindow(fd, at + kLookAhead, ended)) {
            error = errno;
            return TablesSearch::NotRead;
        }
        if (at >= windowFill) {
            return TablesSearch::NoTables;
        }
        const auto* next = static_cast<const unsigned char*>(
            std::memchr(window + at, patterns[0].bytes[0], windowFill - at));
        if (next == nullptr) {
            at = windowFill;
            continue;
        }
        if (static_cast<std::uint32_t>(next - window) != at) {
            at = static_cast<std::uint32_t>(next - window);
            continue;
        }
        for (const NamePattern& pattern : patterns) {
            const std::uint32_t sumsBytes = kSumItems * pattern.width;
            const bool fits = at + pattern.length <= windowFill && fileOffset + at >= sumsBytes;
            if (!fits || std::memcmp(window + at, pattern.bytes, pattern.length) != 0) {
                continue;
            }
            // A child per candidate would cost a crafted file of candidates a process each.
            const std::uint32_t start = at - sumsBytes;
            const bool decodes = StreamDecodes([start, &pattern](std::uint16_t index, std::int16_t& item) {
                return ItemAt(start, pattern.width, index, item);
            });
            if (!decodes) {
                continue;
            }
            const std::uint16_t count = ItemsAt(start, pattern.width);
            switch (DecodeTablesInChild(items, count, tables)) {
            case Decoding::Decoded: return TablesSearch::Found;
            case Decoding::NotDecoded: break;
            case Decoding::NoChild: error = errno; return TablesSearch::NotStarted;
            }
        }
        ++at;
    }
}

}  // namespace

TablesSearch FindProgramTables(const char* path, DecodedTables& tables, int& error) {
    const bool standardInput = std::strcmp(path, "-") == 0;
    const int fd = standardInput ? STDIN_FILENO : ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return TablesSearch::NotRead;
    }
    const TablesSearch found = Search(fd, tables, error);
    if (!standardInput) {
        ::close(fd);
    }
    return found;
}
