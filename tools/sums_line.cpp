// ParseSumsLine: the sum's digits read into an unsigned magnitude bounded at every step, so that no
// value that overflows a 32-bit sum is taken for a smaller one.
#include "tools/sums_line.h"

namespace {

constexpr std::uint32_t kLargestMagnitude = 2147483648u;  // of -2147483648

}  // namespace

bool ParseSumsLine(const char* begin, const char* end, std::int32_t& sum, const char*& name) {
    const char* at = begin;
    const bool negative = at < end && *at == '-';
    if (negative) {
        ++at;
    }
    const char* digits = at;
    std::uint32_t magnitude = 0;
    while (at < end && *at >= '0' && *at <= '9') {
        const auto digit = static_cast<std::uint32_t>(*at - '0');
        if (magnitude > (kLargestMagnitude - digit) / 10) {
            return false;
        }
        magnitude = magnitude * 10 + digit;
        ++at;
    }
    if (at == digits || (!negative && magnitude == kLargestMagnitude)) {
        return false;
    }
    if (end - at < 3 || at[0] != ' ' || at[1] != ' ') {
        return false;
    }
    name = at + 2;
    for (const char* c = name; c < end; ++c) {
        if (*c == '\0') {
            return false;
        }
    }
    sum = static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude);
    return true;
}
