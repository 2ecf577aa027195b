// Whether the checker's decoder would decode an item stream to its end, told without running it: the
// decoder ends the program at a stream that breaks its rules, so a search over many candidates asks
// this first and runs the decoder only on a stream that passes.
#pragma once

#include <cstdint>

#include "check/check_tables.h"

// True when DecodeTableStream over the stream returns; false when it would end through the fatal
// error report (an item past the last, a character code outside 0-255, an entry longer than its
// capacity). `nextItem(index, item)` gives item `index` of the stream, or false where the stream has
// ended; it is asked for the items in order, and for no more than the decoder would read, so a caller
// can make each item only when it is asked for.
template <typename NextItem>
bool StreamDecodes(NextItem nextItem) {
    constexpr std::uint16_t kSumItems = 2 * kMaxCheckedFiles;
    std::int16_t code = 0;
    std::uint16_t at = 0;
    for (; at < kSumItems; ++at) {
        if (!nextItem(at, code)) {
            return false;
        }
    }
    auto isCharacter = [](std::int16_t c) { return c >= 0 && c <= 255; };
    for (std::int16_t j = 1; j <= kMaxCheckedFiles; ++j) {
        std::int16_t dotCounter = 0;
        for (std::uint16_t length = 0;; ++length) {
            if (!nextItem(at++, code) || !isCharacter(code) || length == kCheckedFileNameCapacity) {
                return false;
            }
            if (dotCounter > 0 && ++dotCounter == 4) {
                break;
            }
            if (code == '.') {
                dotCounter = 1;
            }
        }
    }
    for (std::int16_t k = 1; k <= kNoticeLineCount; ++k) {
        for (std::uint16_t length = 0;; ++length) {
            if (!nextItem(at++, code)) {
                return false;
            }
            if (code == 0) {
                break;
            }
            if (!isCharacter(code) || length == kNoticeLineCapacity) {
                return false;
            }
        }
    }
    return true;
}

// The same over `itemCount` items held in memory.
inline bool StreamDecodes(const std::int16_t* items, std::uint16_t itemCount) {
    return StreamDecodes([items, itemCount](std::uint16_t index, std::int16_t& item) {
        if (index >= itemCount) {
            return false;
        }
        item = items[index];
        return true;
    });
}
