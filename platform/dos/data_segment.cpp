// The data segment on DOS: the tiny model keeps code, data and stack in the one segment DS points at.
#include "platform/data_segment.h"

#include <cstdint>

std::uint16_t DataSegment() {
    std::uint16_t segment;
    asm("movw %%ds, %0" : "=r"(segment));
    return segment;
}

std::uint16_t DataOffset(const void* address) {
    return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(address));
}
