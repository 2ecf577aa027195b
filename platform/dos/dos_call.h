// Software interrupts as the DOS platform issues them: a few registers in, the whole record out.
#pragma once

#include <cstdint>

#include "dosfile/dos_registers.h"

// Issues INT `number` with AX, BX, CX and DX as given, DS and ES at `segment` (the data segment unless
// a service wants another one in DS), every other register zero and the flags clear. Goes through
// IssueInterrupt, so a DOS critical error during the call ends the program with its report.
DosRegisters Interrupt(std::uint8_t number, std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                       std::uint16_t dx = 0);
DosRegisters InterruptWithSegment(std::uint8_t number, std::uint16_t ax, std::uint16_t bx, std::uint16_t cx,
                                  std::uint16_t dx, std::uint16_t segment);

inline constexpr std::uint8_t kDos = 0x21;
inline constexpr std::uint8_t kVideoBios = 0x10;

inline DosRegisters Dos(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0) {
    return Interrupt(kDos, ax, bx, cx, dx);
}

inline std::uint16_t Low(std::int16_t field) { return static_cast<std::uint16_t>(field); }
