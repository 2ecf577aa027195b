// The program's data segment: where DS points when DOS is entered, and how an address in it is formed.
#pragma once

#include <cstdint>

// Module-level state whose address goes to DOS as DS:offset (buffers, file names) is marked with this.
// Such objects must start all zero: the DOS target keeps this section with .bss, which start-up clears.
// The host target resolves DS:offset inside this section, which it keeps within 64 KiB.
#define AUTHEN_MODULE_DATA [[gnu::section("authen_data")]]

// The segment value of the program's data segment.
std::uint16_t DataSegment();

// The offset of `address` inside the data segment; `address` must lie in it.
std::uint16_t DataOffset(const void* address);
