// The checker's own decoder over a stream found in a program file, run in a child process: a stream
// that breaks the decoder's rules ends the decoding through the fatal error report, which ends the
// process, so only tables that the child handed back count.
#pragma once

#include <cstdint>

#include "check/check_tables.h"

// The names and sums of a decoded stream, in table order.
struct DecodedTables {
    std::int32_t sums[kMaxCheckedFiles];
    CheckedFileName names[kMaxCheckedFiles];
};

enum class Decoding : std::uint8_t {
    Decoded,     // the decoding ran to its end; `tables` holds its names and sums
    NotDecoded,  // the decoding ended the child
    NoChild,     // no child could be started; errno says why
};

// Decodes `itemCount` items of `items` with DecodeTableStream.
Decoding DecodeTablesInChild(const std::int16_t* items, std::uint16_t itemCount, DecodedTables& tables);
