// Word sums of files taken one after another as one check run takes them: one shared ReadBuffer,
// WordSum back to 0 between files. Target-neutral, so WORDSUM.EXE and the host tools share it.
#pragma once

#include <cstdint>

// Opens the ASCIIZ `name` (which must lie in the data segment) for reading with DosTryOpenFile. True
// with the handle in `handleOrCode`, or false with DOS's error code there, for the caller to report.
bool OpenForSumming(const char* name, std::int16_t& handleOrCode);

// Moves `handle` to its start, sums it with SumFile, closes it, and returns its word sum; WordSum is
// back at 0 afterwards, ReadBuffer keeps what the file left in it.
std::int32_t SumOpenedFile(const std::int16_t& handle);

// A short reason for a DOS open error code, for the tools' messages: the file calls' text for codes 2
// to 5, "refused by DOS" for any other.
const char* OpenErrorReason(std::int16_t code);
