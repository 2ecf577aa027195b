// The data segment on the host: the linker section "authen_data", addressed from its first byte.
#include "platform/data_segment.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/data_section.h"

// GNU ld defines these for every section whose name is a C identifier.
extern "C" unsigned char __start_authen_data[];
extern "C" unsigned char __stop_authen_data[];

namespace {

// Any value serves; this one is not FFFFh, which a request uses to mean "keep the data segment", and
// not 0, so a request that forgot its segment does not resolve by accident.
constexpr std::uint16_t kHostDataSegment = 0x0F3A;
constexpr std::uintptr_t kSegmentBytes = 0x10000;

std::uintptr_t SectionBytes() {
    const auto bytes = static_cast<std::uintptr_t>(__stop_authen_data - __start_authen_data);
    // A 16-bit offset cannot reach past 64 KiB; the DOS target would not even link.
    if (bytes > kSegmentBytes) {
        std::fprintf(stderr, "authen: the data segment holds %zu bytes, more than 64 KiB\n",
                     static_cast<std::size_t>(bytes));
        std::abort();
    }
    return bytes;
}

}  // namespace

std::uint16_t DataSegment() { return kHostDataSegment; }

std::uint16_t DataOffset(const void* address) {
    const auto* byte = static_cast<const unsigned char*>(address);
    const std::uintptr_t bytes = SectionBytes();
    if (byte < __start_authen_data || byte >= __start_authen_data + bytes) {
        // Only AUTHEN_MODULE_DATA objects go to DOS; anything else is a mistake in the caller.
        std::fprintf(stderr, "authen: address %p lies outside the data segment\n", address);
        std::abort();
    }
    return static_cast<std::uint16_t>(byte - __start_authen_data);
}

unsigned char* HostDataSpan(std::uint16_t segment, std::uint16_t offset, std::uint32_t length) {
    if (segment != kHostDataSegment || std::uintptr_t{offset} + length > SectionBytes() ||
        offset >= SectionBytes()) {
        return nullptr;
    }
    return __start_authen_data + offset;
}

const char* HostDataString(std::uint16_t segment, std::uint16_t offset) {
    unsigned char* start = HostDataSpan(segment, offset, 1);
    if (start == nullptr) {
        return nullptr;
    }
    const std::size_t room = SectionBytes() - offset;
    if (std::memchr(start, 0, room) == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<const char*>(start);
}
