// The command tail on DOS: the bytes DOS left in the program segment prefix from offset 81h.
#include "platform/command_tail_area.h"

#include "platform/dos/far_memory.h"
#include "platform/dos/machine_state.h"

namespace {

constexpr std::uint16_t kTailOffset = 0x81;

}  // namespace

void ReadCommandTailArea(char (&area)[kCommandTailAreaSize]) {
    for (std::uint16_t i = 0; i < kCommandTailAreaSize; ++i) {
        area[i] =
            static_cast<char>(PeekByte(ProgramSegmentPrefix(), static_cast<std::uint16_t>(kTailOffset + i)));
    }
}
