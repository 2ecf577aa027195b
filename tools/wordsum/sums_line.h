// The line of a sums file, as wordsum writes it: the signed decimal sum, two blanks, the name.
// Target-neutral, so that WORDSUM.EXE and the host wordsum accept the same lines.
#pragma once

#include <cstdint>

// The line from `begin` to `end`, its line end already taken off. True, with the sum in `sum` and the
// name's first character in `name` (the name runs to `end`), for a line of that form: an optional
// '-', decimal digits whose value fits a signed 32-bit sum, exactly two blanks, and a name of at least
// one character and no character 00h. False for any other line.
bool ParseSumsLine(const char* begin, const char* end, std::int32_t& sum, const char*& name);
