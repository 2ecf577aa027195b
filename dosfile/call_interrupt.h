// CallInterrupt: the one way into DOS for the file calls.
#pragma once

#include "dosfile/dos_interface.h"

// The two shared records: the file calls fill RequestRegisters field by field (fields they do not
// write keep what an earlier call left) and read ResultRegisters after each interrupt.
extern DosRegisters RequestRegisters;
extern DosRegisters ResultRegisters;

// Issues software interrupt `number` with the processor registers loaded from `request`.
// - A number with a non-zero high byte becomes -1; no interrupt is issued and `result` is untouched.
// - AX, BX, CX, DX, SI, DI and BP are loaded as given; DS and ES as given unless the field holds
//   FFFFh, which keeps the program's data segment; the flags are loaded masked with 0FD5h.
// - Right after the interrupt returns, all ten registers (flags included) are stored into `result`.
// - The caller's own flags, DS, ES, SI, DI and BP are back when CallInterrupt returns.
void CallInterrupt(std::int16_t& number, const DosRegisters& request, DosRegisters& result);
