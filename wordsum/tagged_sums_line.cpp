// The tagged form of a sums line, which only the host wordsum reads: "WORDSUM (NAME) = SUM".
#include "wordsum/tagged_sums_line.h"

namespace {

// The tagged form after its tag: the name's bounds and the sum, or false.
bool ParseTagged(char* at, char* end, std::int32_t& sum, char*& name, char*& nameEnd) {
    if (at < end && *at == ' ') {
        ++at;
    }
    if (at == end || *at != '(') {
        return false;
    }
    name = at + 1;
    nameEnd = end;
    while (nameEnd > name && nameEnd[-1] != ')') {
        --nameEnd;
    }
    // At least one character between the brackets, and the ')' found is not the '(' itself.
    if (nameEnd - name < 2) {
        return false;
    }
    at = nameEnd;
    --nameEnd;
    at = AfterBlanks(at, end);
    if (at == end || *at != '=') {
        return false;
    }
    ++at;
    at = AfterBlanks(at, end);
    return ReadSum(at, end, sum) == end;
}

bool StartsWithTag(const char* at, const char* end) {
    for (const char* tag = kSumsLineTag; *tag != '\0'; ++tag, ++at) {
        if (at == end || *at != *tag) {
            return false;
        }
    }
    return true;
}

}  // namespace

SumsLineKind ParseAnySumsLine(char* begin, char* end, std::int32_t& sum, char*& name, char*& nameEnd) {
    char* at = AfterBlanks(begin, end);
    const bool escaped = at < end && *at == '\\';
    if (escaped) {
        ++at;
    }
    if (begin == end || *begin == '#' || end - begin > kSumsLineCapacity || !StartsWithTag(at, end)) {
        return ParseSumsLine(begin, end, sum, name, nameEnd);
    }
    if (!ParseTagged(at + (sizeof kSumsLineTag - 1), end, sum, name, nameEnd)) {
        return SumsLineKind::Improper;
    }
    return TakeSumsName(escaped, name, nameEnd);
}
