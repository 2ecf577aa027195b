// The data segment on the host: the linker section "authen_data", addressed from its first byte.
#include "platform/data_segment.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/data_segment.h"

void DataSectionTooLarge(std::uintptr_t bytes) {
    std::fprintf(stderr, "authen: the data segment holds %zu bytes, more than 64 KiB\n",
                 static_cast<std::size_t>(bytes));
    std::abort();
}

std::uint16_t DataSegment() { return kHostDataSegment; }

namespace {

// Only AUTHEN_MODULE_DATA objects go to DOS; anything else is a mistake in the caller.
[[noreturn, gnu::cold, gnu::noinline]] void OutsideTheDataSegment(const void* address) {
    std::fprintf(stderr, "authen: address %p lies outside the data segment\n", address);
    std::abort();
}

}  // namespace

std::uint16_t DataOffset(const void* address) {
    const auto* byte = static_cast<const unsigned char*>(address);
    if (byte < __start_authen_data || byte >= __start_authen_data + HostDataBytes()) {
        OutsideTheDataSegment(address);
    }
    return static_cast<std::uint16_t>(byte - __start_authen_data);
}

const char* HostDataString(std::uint16_t segment, std::uint16_t offset) {
    unsigned char* start = HostDataSpan(segment, offset, 1);
    if (start == nullptr) {
        return nullptr;
    }
    const std::size_t room = HostDataBytes() - offset;
    if (std::memchr(start, 0, room) == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<const char*>(start);
}
