// Services shared by the DOSBox test helpers: the start-up calls HelperMain with the raw command tail
// (the PSP bytes from 81h, `tailLength` of them) and ends with its return value as the errorlevel.
#pragma once

#include <cstddef>
#include <cstdint>

// Far memory (BIOS data area, video memory, vectors) as the programs reach it, ES kept equal to DS.
#include "platform/dos/far_memory.h"

int HelperMain(const char* tail, std::uint8_t tailLength);

// The end of a hooked INT 21h call that fails, jumped to from a hook with the error code in AX: sets
// the carry in the caller's flags (above the caller's IP and CS on the stack) and returns with IRET.
extern "C" void FailHookedCall();

// INT 21h 3Dh (read access), 3Fh, 3Ch (normal attributes), 40h and 3Eh on ASCIIZ names and buffers
// in the data segment. DosRead gives the count read, or -1 when DOS refused the read; DosWrite is
// true only when every byte was stored.
bool DosOpenForReading(const char* name, std::uint16_t& handle);
std::int32_t DosRead(std::uint16_t handle, void* bytes, std::uint16_t count);
bool DosCreate(const char* name, std::uint16_t& handle);
bool DosWrite(std::uint16_t handle, const void* bytes, std::uint16_t count);
void DosClose(std::uint16_t handle);

// Points interrupt `number` at `handler` (an offset in this program's segment) and stores the old
// vector as offset, segment into `oldVector`, for the handler to chain to.
void HookInterrupt(std::uint8_t number, void (*handler)(), std::uint16_t (&oldVector)[2]);

// Ends the program and keeps everything from the PSP to the top of the stack resident (INT 21h 31h).
[[noreturn]] void StayResident();
