// The host's view of the data segment: DS:offset ranges turned into host memory, bounds checked.
#pragma once

#include <cstdint>

// `length` bytes at DS:offset, or nullptr when the segment is not the data segment or the range does
// not lie wholly inside it. A length of 0 resolves like a length of 1.
unsigned char* HostDataSpan(std::uint16_t segment, std::uint16_t offset, std::uint32_t length);

// The ASCIIZ text at DS:offset, or nullptr when the segment is not the data segment or no 00h ends
// the text before the end of the segment.
const char* HostDataString(std::uint16_t segment, std::uint16_t offset);
