// DOS services and software interrupts as the platform code issues them, outside the file calls: a
// few registers in, the whole record out, and what a DOS critical error (INT 24h) during the call does
// in the helper's name:
// - Reporting: the error ends the program through the full fatal error report, the call's place
//   named (the calls of the running program: start-up, console, the result file's open and writes).
//   A critical error only: a call that DOS fails (carry set) is reported by nothing, and its caller
//   reads the carry or says at the call why it need not;
// - Refusing: the error is one more refusal: DOS fails the call, so the answer carries the carry
//   flag and an error code, and nothing is reported (a write-protect error still has DOS's disk
//   buffers reset);
// - Raw: nothing runs after the interrupt (the end path and the handlers, which answer their own
//   critical errors; the end's own calls must never reach the report, which would end the end again).
// The policy is in the name, not in an argument, so that the build's stack check sees each call's
// path: a call through the reporting path where a raw one belongs shows as a loop there.
#pragma once

#include <cstdint>

#include "dosfile/dos_interface.h"

// INT 21h with AX, BX, CX and DX as given, DS and ES at the data segment, BP, SI and DI zero and the
// flags clear. The answer is a record that the next reporting or raw call overwrites (the two share
// it); a refusing call's answer is a record of its own, which only the next refusing call overwrites.
// Read it before another call.
const DosRegisters& ReportingDosCall(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                                     std::uint16_t dx = 0);
const DosRegisters& RefusingDosCall(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                                    std::uint16_t dx = 0);
const DosRegisters& RawDosCall(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                               std::uint16_t dx = 0);

// As above for INT `number`, with DS at `segment` (kKeepDataSegment: the data segment).
const DosRegisters& ReportingInterruptCall(std::uint8_t number, std::uint16_t ax, std::uint16_t bx = 0,
                                           std::uint16_t cx = 0, std::uint16_t dx = 0,
                                           std::uint16_t segment = kKeepDataSegment);
const DosRegisters& RawInterruptCall(std::uint8_t number, std::uint16_t ax, std::uint16_t bx = 0,
                                     std::uint16_t cx = 0, std::uint16_t dx = 0,
                                     std::uint16_t segment = kKeepDataSegment);
