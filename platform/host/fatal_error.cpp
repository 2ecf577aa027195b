// Host fatal error report: written straight to standard output, like DOS direct console output.
#include "platform/fatal_error.h"

#include <cstdint>

#include "platform/host/console.h"
#include "platform/host/program_end.h"
#include "platform/host/program_start.h"
#include "platform/shared/console_texts.h"

// The start of the program image in memory, from GNU ld's default linker script.
extern "C" const char __executable_start[];

namespace {

// The place of the failing call: a fixed code segment, and as offset the low 16 bits of the call's
// return address counted from the start of the program image, so a given build prints the same
// address at every run whatever address the system loads it at.
constexpr std::uint16_t kHostCodeSegment = 0x1000;

// Every host report comes from the checker's code: wordsum meets one only in a child that decodes the
// checker's tables.
constexpr char kModuleName[] = "AUTHEN";

std::uint16_t ImageOffset(const void* address) {
    const auto distance =
        reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(__executable_start);
    return static_cast<std::uint16_t>(distance & 0xFFFF);
}

void WriteReport(FatalMessage message, bool fullForm, std::uint16_t offset) {
    char text[kFatalReportCapacity];
    const std::uint16_t length =
        FormatFatalReport(message, fullForm, kHostCodeSegment, offset, kModuleName, text);
    FlushConsole();
    WriteStandardOutput(kLineEnd, sizeof kLineEnd - 1);
    WriteStandardOutput(text, length);
    WriteStandardOutput(kLineEnd, sizeof kLineEnd - 1);
}

}  // namespace

// Not inlined, so that the return address is the failing caller's.
[[gnu::noinline]] void FatalError(FatalMessage message) {
    WriteReport(message, true, ImageOffset(__builtin_return_address(0)));
    TakeClosingSteps(StandardInputIsConsole() && StandardOutputIsConsole(), 0);
}

void FatalErrorShort(FatalMessage message) {
    WriteReport(message, false, 0);
    TakeClosingSteps(false, 0);
}
