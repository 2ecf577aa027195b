// The fatal error report on DOS, written through direct console output.
#include "platform/fatal_error.h"

#include "platform/dos/closing_steps.h"
#include "platform/dos/far_memory.h"
#include "platform/dos/fatal_error.h"
#include "platform/dos/machine_state.h"
#include "platform/dos/program_end.h"
#include "platform/shared/console_texts.h"

namespace {

void WriteReport(FatalMessage message, bool fullForm, std::uint16_t segment, std::uint16_t offset) {
    char text[kFatalReportCapacity];
    const std::uint16_t length = FormatFatalReport(message, fullForm, segment, offset, kModuleName, text);
    WriteDirectConsole(kLineEnd, sizeof kLineEnd - 1);
    WriteDirectConsole(text, length);
    WriteDirectConsole(kLineEnd, sizeof kLineEnd - 1);
}

}  // namespace

void FatalErrorAt(FatalMessage message, std::uint16_t segment, std::uint16_t offset) {
    machineState.ending = true;
    WriteReport(message, true, segment, offset);
    EndAfterFatalReport(StandardInputIsConsole() && StandardOutputIsConsole());
}

// Not inlined, so that the return address is the failing caller's: the place is CS and that offset.
[[gnu::noinline]] void FatalError(FatalMessage message) {
    const auto offset =
        static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));
    FatalErrorAt(message, CodeSegment(), offset);
}

void FatalErrorShort(FatalMessage message) {
    machineState.ending = true;
    WriteReport(message, false, 0, 0);
    EndAfterFatalReport(false);
}
