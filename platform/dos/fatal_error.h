// The DOS side of the fatal error report: the full report at a place the caller gives.
#pragma once

#include <cstdint>

#include "platform/fatal_error.h"

// The full fatal error report with `segment`:`offset` as the place of the failing operation, then the
// closing steps, with the key prompt when standard input and output are both the console.
[[noreturn]] void FatalErrorAt(FatalMessage message, std::uint16_t segment, std::uint16_t offset);
