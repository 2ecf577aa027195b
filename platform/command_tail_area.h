// The raw DOS command tail, as the program segment prefix holds it from offset 81h.
#pragma once

#include <cstdint>

// Offsets 81h to FFh of the program segment prefix. DOS ends the tail with 0Dh; what follows that
// byte is undefined.
inline constexpr std::uint16_t kCommandTailAreaSize = 127;

// Copies the area into `area`. Host target: the program's arguments joined by single blanks, after
// one leading blank as a DOS shell passes them, cut to 126 bytes and ended with 0Dh.
void ReadCommandTailArea(char (&area)[kCommandTailAreaSize]);
