// The fatal error report, for failures of platform operations that the program does not answer itself.
#pragma once

#include <cstdint>

enum class FatalMessage : std::uint8_t {
    RequiresDos210,
    OutOfMemory,
    DosMemoryArenaError,
    FarHeapCorrupt,
    OutOfStringSpace,
    OutOfData,
    IllegalFunctionCall,
    PathNotFound,
    TooManyFiles,
    PermissionDenied,
    PathFileAccessError,
    DiskFull,
    DeviceUnavailable,
    OutOfPaper,
    DeviceFault,
    DiskNotReady,
    DiskMediaError,
    DeviceTimeout,
    DeviceIoError,
};

// The message text, without line ends; `length` receives its length.
const char* FatalMessageText(FatalMessage message, std::uint16_t& length);

// Full form: line end, message, " in module AUTHEN   at address SSSS:OOOO" (the program's own name
// there), line end, written through direct console output (so it reaches redirected standard output
// too); then the closing steps with the key prompt when standard input and output are both the
// console. The address is the caller's.
[[noreturn]] void FatalError(FatalMessage message);

// Short form, for start-up failures: line end, message, line end; no address, no key prompt.
[[noreturn]] void FatalErrorShort(FatalMessage message);

// The text of a report between its two line ends: the message alone (short form), or the message and
// " in module NAME at address SSSS:OOOO" (full form), where NAME is `module` (the program's name, at
// most eight characters) padded with blanks to eight. Shared by both targets' report writers.
inline constexpr std::uint16_t kFatalReportCapacity = 96;
inline constexpr std::uint16_t kModuleNameWidth = 8;
std::uint16_t FormatFatalReport(FatalMessage message, bool fullForm, std::uint16_t segment,
                                std::uint16_t offset, const char* module, char (&out)[kFatalReportCapacity]);
