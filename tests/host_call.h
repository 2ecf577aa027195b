// Direct calls of the host DOS layer from a test, past CallInterrupt and any installed handler: a few
// registers in, the whole answer out.
#pragma once

#include <cstdint>

#include "dosfile/dos_interface.h"
#include "platform/data_segment.h"
#include "platform/host/interrupt.h"

// INT `number` to HostDosServices with AX, BX, CX and DX as given, DS at the data segment and every
// other register zero.
inline DosRegisters HostCall(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                             std::uint16_t dx = 0, std::uint8_t number = kDosInterrupt) {
    DosRegisters in{};
    in.ax = static_cast<std::int16_t>(ax);
    in.bx = static_cast<std::int16_t>(bx);
    in.cx = static_cast<std::int16_t>(cx);
    in.dx = static_cast<std::int16_t>(dx);
    in.ds = static_cast<std::int16_t>(DataSegment());
    DosRegisters out{};
    HostDosServices(number, in, out);
    return out;
}

// The same with DX at `data` in the data segment (0 for none).
inline DosRegisters HostCallWith(const void* data, std::uint16_t ax, std::uint16_t bx = 0,
                                 std::uint16_t cx = 0, std::uint8_t number = kDosInterrupt) {
    return HostCall(ax, bx, cx, data != nullptr ? DataOffset(data) : 0, number);
}
