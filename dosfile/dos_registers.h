// The register record that carries a software-interrupt request to DOS and its answer back.
#pragma once

#include <cstdint>

// Field order is fixed: the DOS target's interrupt stub loads and stores the record by offset.
struct DosRegisters {
    std::int16_t ax;
    std::int16_t bx;
    std::int16_t cx;
    std::int16_t dx;
    std::int16_t bp;
    std::int16_t si;
    std::int16_t di;
    std::int16_t flags;
    std::int16_t ds;
    std::int16_t es;
};

static_assert(sizeof(DosRegisters) == 20, "ten 16-bit fields, no padding");

inline constexpr std::uint16_t kCarryFlag = 0x0001;
// Only these flag bits (CF, PF, AF, ZF, SF, TF, IF, DF, OF) are loaded from a request.
inline constexpr std::uint16_t kLoadableFlagsMask = 0x0FD5;
// A segment field holding this value leaves that segment register at the program's data segment.
inline constexpr std::uint16_t kKeepDataSegment = 0xFFFF;
inline constexpr std::int16_t kDosInterrupt = 0x21;

inline bool CarrySet(const DosRegisters& result) {
    return (static_cast<std::uint16_t>(result.flags) & kCarryFlag) != 0;
}
