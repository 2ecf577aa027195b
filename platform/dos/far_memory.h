// Memory outside the data segment (BIOS data area, video memory, the program segment prefix), reached
// through FS and GS: the compiler's own string copies use ES:DI, so ES always equals DS.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t kBiosDataSegment = 0x0040;

inline std::uint8_t PeekByte(std::uint16_t segment, std::uint16_t offset) {
    std::uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
                 : "=q"(value)
                 : "r"(segment), "r"(static_cast<std::uint32_t>(offset)));
    return value;
}

inline std::uint16_t PeekWord(std::uint16_t segment, std::uint16_t offset) {
    std::uint16_t value;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0"
                 : "=r"(value)
                 : "r"(segment), "r"(static_cast<std::uint32_t>(offset)));
    return value;
}

inline void PokeWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
    asm volatile("movw %w0, %%gs\n\tmovw %w1, %%gs:(%2)"
                 :
                 : "r"(segment), "r"(value), "r"(static_cast<std::uint32_t>(offset))
                 : "memory");
}

// The code segment; in this tiny-model program also the data segment and the program segment prefix.
inline std::uint16_t CodeSegment() {
    std::uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}
