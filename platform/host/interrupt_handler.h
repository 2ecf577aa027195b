// The host DOS layer's seam: the handler that answers every software interrupt the program issues.
#pragma once

#include <cstdint>

#include "dosfile/dos_interface.h"

// Answers INT `number` for registers `in` by filling all ten fields of `out`. DS:DX addresses are
// resolved with HostDataAddress.
using InterruptHandler = void (*)(std::uint8_t number, const DosRegisters& in, DosRegisters& out);

// Installs `handler` for every later interrupt and returns the one it replaces. The program itself
// never calls this: it runs with HostDosServices. Tests install scripted handlers.
InterruptHandler SetInterruptHandler(InterruptHandler handler);

// The host DOS layer: INT 21h file services over POSIX; anything else answers carry set, code 1.
void HostDosServices(std::uint8_t number, const DosRegisters& in, DosRegisters& out);

// The host address of DS:offset, for a segment value equal to DataSegment(); nullptr otherwise.
void* HostDataAddress(std::uint16_t segment, std::uint16_t offset);

// Closes every handle that the layer opened (program end). Returns how many were still open.
int CloseAllHostHandles();
