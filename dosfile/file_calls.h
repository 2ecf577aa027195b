// The four DOS file calls of the check run. Each fills RequestRegisters, issues INT 21h through
// CallInterrupt and tests the carry flag itself. An open, move or read failure writes its report and
// ends the program; a close failure writes its report and returns. Beside them, an open and a write
// that leave a refusal to the caller, for the tools.
#pragma once

#include <cstdint>

// Every argument is read, never changed. `name` is the address of the name's first character; DOS
// reads it up to its 00h, which the caller has appended. `mode` is added to 3D00h (its low byte is DOS's
// access mode). Returns the handle.
std::int16_t DosOpenFile(const char* name, const std::int16_t& mode);

// The same open without a report: true with the handle in `handleOrCode`, or false with DOS's error
// code there, for callers that answer a refusal themselves (the tools).
bool DosTryOpenFile(const char* name, const std::int16_t& mode, std::int16_t& handleOrCode);

// Moves the file pointer of `handle` by distance 0 from the origin `method` (added to 4200h).
void DosMoveFilePointer(const std::int16_t& method, const std::int16_t& handle);

// Reads up to `count` bytes of `handle` into the memory of `buffer` from element 0 on. DOS writes only
// the bytes it read; every other byte of the buffer keeps its contents. Returns the number read
// (0 at the end of the file).
std::int16_t DosReadFile(const std::int16_t& handle, const std::int16_t& count, std::int16_t* buffer);

// Closes `handle`; on failure writes its two-line report, and returns in both cases.
void DosCloseFile(const std::int16_t& handle);

// Writes `count` bytes of `buffer` (which must lie in the data segment) to `handle`, without a report:
// true when DOS took the call (it may still have written fewer bytes, on a full disk), false when it
// refused. For the tools' output to the standard handles.
bool DosTryWriteFile(const std::int16_t& handle, const std::int16_t& count, const char* buffer);

// The text the reports above give for DOS error code `code`: "invalid function", "file not found",
// "path not found", "no handles available", "access denied" or "Invalid handle." for codes 1 to 6;
// nullptr for any other code.
const char* FileCallErrorText(std::int16_t code);
