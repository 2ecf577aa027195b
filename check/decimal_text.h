// The decimal form of a signed integer, as every program here writes one: "-" before a negative
// value, then its digits without leading zeros. A template in a header, so that each program builds
// only the width it writes (the DOS programs have no 64-bit division).
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

// The most bytes FormatDecimal writes for an `Int`: its sign and its digits.
template <typename Int>
inline constexpr std::uint16_t kDecimalCapacity = std::numeric_limits<Int>::digits10 + 2;

// The length of the decimal form of `value`, counted by division alone, so that it checks the
// capacity above rather than repeat it.
template <typename Int>
constexpr std::uint16_t DecimalLength(Int value) {
    std::uint16_t length = value < 0 ? 2 : 1;
    while (value / 10 != 0) {
        value = static_cast<Int>(value / 10);
        ++length;
    }
    return length;
}

// Writes the decimal form of `value` to `text` (kDecimalCapacity<Int> bytes at least) and returns its
// length; no terminating 00h.
template <typename Int>
std::uint16_t FormatDecimal(Int value, char* text) {
    static_assert(std::is_signed_v<Int>, "a signed integer");
    // The minimum has the longest form: its sign and as many digits as any value.
    static_assert(DecimalLength(std::numeric_limits<Int>::min()) <= kDecimalCapacity<Int>,
                  "the capacity holds the minimum's form");
    using Unsigned = std::make_unsigned_t<Int>;
    auto magnitude = static_cast<Unsigned>(value);
    std::uint16_t length = 0;
    if (value < 0) {
        text[length++] = '-';
        magnitude = static_cast<Unsigned>(Unsigned{0} - magnitude);
    }
    char digits[kDecimalCapacity<Int>];
    std::uint16_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude = static_cast<Unsigned>(magnitude / 10);
    } while (magnitude != 0);
    while (count > 0) {
        text[length++] = digits[--count];
    }
    return length;
}
