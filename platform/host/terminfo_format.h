// Which terminfo parameter strings the program lets the terminfo library format: an entry comes from
// outside the program (TERMINFO, ~/.terminfo), and a format that reads a number as a pointer crashes
// the library's formatter.
#pragma once

// True when `format` uses its parameters as integers only: `%%`, `%c`, `%d %o %x %X` (with `:`,
// flags, and a width and precision of at most two digits each), `%p1`-`%p9`, `%P` and `%g` with a
// letter, `%'c'`, `%{n}` (at most nine digits), `%i`, the arithmetic, bit, logic and comparison
// operators, `%!`, `%~` and `%? %t %e %;`. Anything else is refused: `%s` and `%l` (they read a
// parameter as a pointer), an unknown conversion, a longer width or constant, and a `%` that the
// string ends in the middle of. Plain text and padding (`$<5>`) pass as they are.
bool FormatTakesIntegersOnly(const char* format);
