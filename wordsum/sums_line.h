// The line of a sums file, as wordsum writes it: the signed decimal sum, two blanks, the name; a line
// whose name holds escapes starts with a backslash. Target-neutral, so that WORDSUM.EXE and the host
// wordsum accept the same lines.
#pragma once

#include <cstdint>

// The longest line either program takes: the longest line the host wordsum writes, for the longest
// name it can open (4095 bytes), every byte escaped. A longer line is improperly formatted.
inline constexpr std::uint16_t kLongestSumsName = 4095;
inline constexpr std::uint16_t kSumsLineCapacity = 1 + 11 + 2 + 4 * kLongestSumsName;

// Takes the line from `begin` to `end` (its line end already taken off) apart in place. True, with
// the sum in `sum` and the name from `name` to `nameEnd`, for a line of that form: an optional '\',
// an optional '-', decimal digits whose value fits a signed 32-bit sum, exactly two blanks, and a name
// of at least one character; after a '\' the name's escapes (name_forms.h) are undone in place. The
// name holds no character 00h. False for any other line, and for a line longer than
// kSumsLineCapacity.
bool ParseSumsLine(char* begin, char* end, std::int32_t& sum, char*& name, char*& nameEnd);
