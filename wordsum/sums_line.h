// The lines of a sums file: the signed decimal sum, a blank, a blank or '*' (md5sum's text and binary
// marks, which mean the same to a word sum), the name; a line whose name holds escapes starts with a
// backslash; the host wordsum reads the tagged form too (tagged_sums_line.h). Target-neutral, so that
// WORDSUM.EXE and the host wordsum accept the same plain lines.
#pragma once

#include <cstdint>

// The longest line either program takes: the longest line the host wordsum writes (the tagged form),
// for the longest name it can open (4095 bytes), every byte escaped. A longer line is improperly
// formatted.
inline constexpr std::uint16_t kLongestSumsName = 4095;
inline constexpr char kSumsLineTag[] = "WORDSUM";
inline constexpr std::uint16_t kLongestSum = 11;  // -2147483648
inline constexpr std::uint16_t kSumsLineCapacity =
    1 + (sizeof kSumsLineTag - 1) + 2 + 4 * kLongestSumsName + 4 + kLongestSum;

enum class SumsLineKind : unsigned char {
    Listed,    // a file and its sum
    Skipped,   // an empty line or a comment (a first character '#'): neither a file nor a fault
    Improper,  // an improperly formatted line
};

// The sum that starts at `at`, an optional '-' and decimal digits whose value fits a signed 32-bit
// sum: the place after its digits, with the value in `sum`; nullptr when no such sum starts there.
char* ReadSum(char* at, const char* end, std::int32_t& sum);

bool IsBlankOrTab(char c);
// The first place from `at` on that holds no blank or tab (`end` when there is none).
char* AfterBlanks(char* at, const char* end);

// The name of a listed line from `name` to `nameEnd`: after a '\' (`escaped`) its escapes
// (name_forms.h) undone in place, `nameEnd` moved to its new end. Listed when the name holds no
// character 00h, and, after a '\', every backslash starts an escape; Improper otherwise.
SumsLineKind TakeSumsName(bool escaped, char* name, char*& nameEnd);

// Takes the line from `begin` to `end` (its line end already taken off) apart in place. Listed, with
// the sum in `sum` and the name from `name` to `nameEnd`, for blanks or tabs, an optional '\', a sum,
// a blank or a tab, a blank or '*', and a name of at least one character, as TakeSumsName takes it
// (what md5sum -c takes of its own lines). Skipped for an empty line or a comment (a first character
// '#'); Improper for any other line, and for a line longer than kSumsLineCapacity.
SumsLineKind ParseSumsLine(char* begin, char* end, std::int32_t& sum, char*& name, char*& nameEnd);
