// The message and the steps that answer a DOS critical error (INT 24h), chosen from what DOS hands
// the handler. A pure function, so that both targets compile it and the host can test every case.
#pragma once

#include <cstdint>

#include "platform/fatal_error.h"

// DOS gives the extended error (INT 21h 59h) from this major version on.
inline constexpr std::uint8_t kFirstVersionWithExtendedErrors = 3;

// What the INT 24h handler knows about the error.
struct CriticalErrorFacts {
    std::uint8_t errorCode;          // the driver's error code, DI's low byte
    std::uint8_t area;               // AH: bit 7 set when the error is not a disk read or write
    std::uint16_t deviceAttributes;  // the attribute word of the device header at BP:SI
    std::uint8_t dosMajorVersion;
    std::uint16_t extendedError;  // AX of INT 21h 59h; meaningful from DOS 3 on only
};

struct CriticalErrorChoice {
    FatalMessage message;
    bool diskReset;  // a write-protect error leaves DOS's buffers to be reset before the end
};

// In this order: a sharing or lock violation (DOS 3 or later) or a write-protected disk (with the
// reset) gives "Permission denied"; an unknown unit "Device unavailable"; a printer out of paper
// "Out of paper"; a write fault "Device fault"; a disk drive not ready "Disk not ready"; an unknown
// medium "Disk-media error"; a character device not ready "Device timeout"; anything else "Device
// I/O error".
CriticalErrorChoice ChooseCriticalErrorMessage(const CriticalErrorFacts& facts);
