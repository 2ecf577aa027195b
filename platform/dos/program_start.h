// DOS program start: the steps before the program's main routine. The facts they record are in
// machine_state.h.
#pragma once

#include <cstdint>

// In order, after the entry code has ended a run under DOS 1.x or on a processor before the 386: the
// DOS version check of `dosVersion` as 30h gives it (2.00 to 2.09 end with the short report), the
// memory block grown to all free conventional memory, the handlers of INT 00h, 04h, 23h and 24h, the
// device check of standard input and output, Ctrl-Break checking off, the screen in a text mode.
// Every module-level variable is already zero: the entry code clears .bss first.
void StartProgram(std::uint16_t dosVersion);
