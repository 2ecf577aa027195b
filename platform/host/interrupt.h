// The host DOS layer's seam: the handler that answers every software interrupt the program issues.
#pragma once

#include <cstdint>

#include "dosfile/dos_interface.h"

// Answers INT `number` for registers `in` by filling all ten fields of `out`: a register the answer
// leaves alone is copied from `in`, as it comes back unchanged across a real INT. `in` and `out` are
// never one record, so `in` may still be read after `out` is written. DS:offset addresses are
// resolved with HostDataSpan or HostDataString (platform/host/data_segment.h).
using InterruptHandler = void (*)(std::uint8_t number, const DosRegisters& in, DosRegisters& out);

// Installs `handler` for every later interrupt and returns the one it replaces. The program itself
// never calls this: it runs with HostDosServices. Tests install scripted handlers.
InterruptHandler SetInterruptHandler(InterruptHandler handler);

// The host DOS layer: INT 21h file services over POSIX; anything else answers carry set, code 1.
// Each call runs the service hook first (RunDosServiceHook, platform/host/dos_service_hook.h).
void HostDosServices(std::uint8_t number, const DosRegisters& in, DosRegisters& out);
