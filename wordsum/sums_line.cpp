// ParseSumsLine: the sum's digits read into an unsigned magnitude bounded before every step, so that
// no value that overflows a 32-bit sum wraps round to a smaller one.
#include "wordsum/sums_line.h"

#include "wordsum/name_forms.h"

namespace {

constexpr std::uint32_t kLargestMagnitude = 2147483648u;  // of -2147483648
// Up to this, one more digit still fits 32 bits: 214748364 * 10 + 9 < 2^32.
constexpr std::uint32_t kLargestBeforeDigit = kLargestMagnitude / 10;

}  // namespace

bool ParseSumsLine(char* begin, char* end, std::int32_t& sum, char*& name, char*& nameEnd) {
    if (end - begin > kSumsLineCapacity) {
        return false;
    }
    const bool escaped = begin < end && *begin == '\\';
    char* at = escaped ? begin + 1 : begin;
    const bool negative = at < end && *at == '-';
    if (negative) {
        ++at;
    }
    const char* digits = at;
    std::uint32_t magnitude = 0;
    while (at < end && *at >= '0' && *at <= '9') {
        if (magnitude > kLargestBeforeDigit) {
            return false;
        }
        magnitude = magnitude * 10 + static_cast<std::uint32_t>(*at - '0');
        ++at;
    }
    if (at == digits || magnitude > kLargestMagnitude - (negative ? 0 : 1)) {
        return false;
    }
    if (end - at < 3 || at[0] != ' ' || at[1] != ' ') {
        return false;
    }
    name = at + 2;
    nameEnd = end;
    if (escaped && !UndoEscapes(name, nameEnd)) {
        return false;
    }
    for (const char* c = name; c < nameEnd; ++c) {
        if (*c == '\0') {
            return false;
        }
    }
    sum = static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude);
    return true;
}
