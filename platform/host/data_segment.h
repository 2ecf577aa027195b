// The host's view of the data segment: DS:offset ranges turned into host memory, bounds checked.
#pragma once

#include <cstdint>

// GNU ld defines these for every section whose name is a C identifier.
extern "C" unsigned char __start_authen_data[];
extern "C" unsigned char __stop_authen_data[];

// The segment value that stands for the data segment. Any value serves; this one is not FFFFh, which a
// request uses to mean "keep the data segment", and not 0, so a request that forgot its segment does
// not resolve by accident.
inline constexpr std::uint16_t kHostDataSegment = 0x0F3A;

// Reports a data section larger than a 16-bit offset can reach, and ends the program.
[[noreturn, gnu::cold]] void DataSectionTooLarge(std::uintptr_t bytes);

// The bytes of the data section, all reachable by a 16-bit offset.
inline std::uintptr_t HostDataBytes() {
    const auto bytes = static_cast<std::uintptr_t>(__stop_authen_data - __start_authen_data);
    // The DOS target would not even link.
    if (bytes > 0x10000) {
        DataSectionTooLarge(bytes);
    }
    return bytes;
}

// `length` bytes at DS:offset, or nullptr when the segment is not the data segment or the range does
// not lie wholly inside it. A length of 0 resolves like a length of 1. Inline: every read of the
// program resolves its buffer here.
inline unsigned char* HostDataSpan(std::uint16_t segment, std::uint16_t offset, std::uint32_t length) {
    const std::uintptr_t bytes = HostDataBytes();
    if (segment != kHostDataSegment || std::uintptr_t{offset} + length > bytes || offset >= bytes) {
        return nullptr;
    }
    return __start_authen_data + offset;
}

// The ASCIIZ text at DS:offset, or nullptr when the segment is not the data segment or no 00h ends
// the text before the end of the segment.
const char* HostDataString(std::uint16_t segment, std::uint16_t offset);
