// The host's own formatter of terminfo parameter strings: an entry comes from outside the program, and
// the terminfo library's tparm faults on some formats (a number read as a pointer by %s, INT_MIN / -1
// in %/ and %m), so the library never formats a string for us.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kTerminfoParameters = 9;

// Formats `format` with `parameters` as ncurses' tparm does, into `output` (at most `capacity` bytes,
// no NUL added: the result holds none, since %c of 0 gives 0200 as in the library), and sets
// `length`. The forms taken:
// - plain text, padding (`$<5>`) included, passed as it is;
// - `%%`; `%c`; `%d %o %x %X` with `:` first, then the flags `-` (after `:` only), `#` and space
//   (seven at most), a width and a precision of at most two digits each, in printf's order;
// - `%p1`-`%p9`; `%P` and `%g` with a letter `a`-`z` (zero until set) or `A`-`Z` (read only once set
//   by the same string, so that no result hangs on an earlier call); `%'c'` with one character;
//   `%{n}` with decimal digits; `%i`, once, in a string that names a parameter;
// - `%+ %- %* %/ %m %& %| %^ %= %< %> %A %O %! %~` and `%? %t %e %;`, the parts not taken skipped as
//   the library skips them.
// False, the string then being as absent as a capability the entry lacks, for anything else: `%s` and
// `%l` anywhere in the string, taken or not (they read a number as a pointer), an unknown or cut-short item,
// an arithmetic result or a constant outside 32 bits (the library's int), INT_MIN divided by -1, a `%c` of a
// value other than 0 whose low byte is 0 (the library's string would end there), a pop of an empty stack or a
// push past 11 values (the library's 20, less the nine parameters its termcap form may put there
// first), and a result longer than `capacity`.
bool FormatTerminfoString(const char* format, const std::int32_t (&parameters)[kTerminfoParameters],
                          char* output, std::size_t capacity, std::size_t& length);
