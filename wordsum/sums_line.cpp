// ParseSumsLine: the sum's digits read into an unsigned magnitude bounded before every step, so that
// no value that overflows a 32-bit sum wraps round to a smaller one.
#include "wordsum/sums_line.h"

#include "wordsum/name_forms.h"

namespace {

constexpr std::uint32_t kLargestMagnitude = 2147483648u;  // of -2147483648
// Up to this, one more digit still fits 32 bits: 214748364 * 10 + 9 < 2^32.
constexpr std::uint32_t kLargestBeforeDigit = kLargestMagnitude / 10;

}  // namespace

char* ReadSum(char* at, const char* end, std::int32_t& sum) {
    const bool negative = at < end && *at == '-';
    if (negative) {
        ++at;
    }
    const char* digits = at;
    std::uint32_t magnitude = 0;
    while (at < end && *at >= '0' && *at <= '9') {
        if (magnitude > kLargestBeforeDigit) {
            return nullptr;
        }
        magnitude = magnitude * 10 + static_cast<std::uint32_t>(*at - '0');
        ++at;
    }
    if (at == digits || magnitude > kLargestMagnitude - (negative ? 0 : 1)) {
        return nullptr;
    }
    sum = static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude);
    return at;
}

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

char* AfterBlanks(char* at, const char* end) {
    while (at < end && IsBlankOrTab(*at)) {
        ++at;
    }
    return at;
}

SumsLineKind TakeSumsName(bool escaped, char* name, char*& nameEnd) {
    if (escaped && !UndoEscapes(name, nameEnd)) {
        return SumsLineKind::Improper;
    }
    for (const char* c = name; c < nameEnd; ++c) {
        if (*c == '\0') {
            return SumsLineKind::Improper;
        }
    }
    return SumsLineKind::Listed;
}

SumsLineKind ParseSumsLine(char* begin, char* end, std::int32_t& sum, char*& name, char*& nameEnd) {
    if (begin == end || *begin == '#') {
        return SumsLineKind::Skipped;
    }
    if (end - begin > kSumsLineCapacity) {
        return SumsLineKind::Improper;
    }
    char* at = AfterBlanks(begin, end);
    const bool escaped = at < end && *at == '\\';
    at = ReadSum(escaped ? at + 1 : at, end, sum);
    if (at == nullptr || end - at < 3 || !IsBlankOrTab(at[0]) || (at[1] != ' ' && at[1] != '*')) {
        return SumsLineKind::Improper;
    }
    name = at + 2;
    nameEnd = end;
    return TakeSumsName(escaped, name, nameEnd);
}
