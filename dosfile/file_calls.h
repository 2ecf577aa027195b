// The four DOS file calls. Each fills RequestRegisters, issues INT 21h through CallInterrupt and
// tests the carry flag itself. An open, move or read failure writes its report and ends the program;
// a close failure writes its report and returns.
#pragma once

#include <cstdint>

// Every argument is read, never changed. `name` is the address of the name's first character; DOS
// reads it up to its 00h, which the caller has appended. `mode` is added to 3D00h (its low byte is DOS's access mode). Returns the handle.
std::int16_t DosOpenFile(const char* name, const std::int16_t& mode);

// Moves the file pointer of `handle` by distance 0 from the origin `method` (added to 4200h).
void DosMoveFilePointer(const std::int16_t& method, const std::int16_t& handle);

// Reads up to `count` bytes of `handle` into the memory of `buffer` from element 0 on. DOS writes only
// the bytes it read; every other byte of the buffer keeps its contents. Returns the number read
// (0 at the end of the file).
std::int16_t DosReadFile(const std::int16_t& handle, const std::int16_t& count, std::int16_t* buffer);

// Closes `handle`; on failure writes its two-line report, and returns in both cases.
void DosCloseFile(const std::int16_t& handle);
