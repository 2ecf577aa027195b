// Software interrupts as the DOS platform issues them: a few registers in, the whole record out.
#pragma once

#include <cstdint>

#include "dosfile/dos_interface.h"
#include "platform/dos/interrupt.h"
#include "platform/interrupt.h"

// Issues INT `number` with AX, BX, CX and DX as given, DS at `segment` (kKeepDataSegment: the data
// segment), ES at the data segment, BP, SI and DI zero and the flags clear. The answer is one
// record that the next call overwrites: read it before issuing another. Goes through `issue`:
// IssueInterrupt, so that a DOS critical error during the call ends the program with its report, or
// IssueRawInterrupt for the handlers and the closing steps, which answer their own critical errors.
const DosRegisters& InterruptAnswer(std::uint8_t number, std::uint16_t ax, std::uint16_t bx = 0,
                                    std::uint16_t cx = 0, std::uint16_t dx = 0,
                                    std::uint16_t segment = kKeepDataSegment,
                                    IssueFunction issue = IssueInterrupt);

// INT 21h, DS at the data segment, through IssueInterrupt / IssueRawInterrupt.
const DosRegisters& DosAnswer(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                              std::uint16_t dx = 0);
const DosRegisters& RawDosAnswer(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                                 std::uint16_t dx = 0);
