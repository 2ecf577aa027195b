// The host's command tail: the arguments laid out as a DOS shell leaves them in the program segment prefix.
#include "platform/command_tail_area.h"

#include "platform/host/program_start.h"

namespace {

constexpr char kTailEnd = '\x0D';
constexpr char kBlank = ' ';
// The 0Dh must fit behind the text.
constexpr std::uint16_t kTailTextCapacity = kCommandTailAreaSize - 1;

}  // namespace

void ReadCommandTailArea(char (&area)[kCommandTailAreaSize]) {
    for (char& byte : area) {
        byte = '\0';
    }
    std::uint16_t length = 0;
    auto append = [&](char byte) {
        if (length < kTailTextCapacity) {
            area[length++] = byte;
        }
    };
    // A DOS shell passes the blank that separates the program name from its arguments.
    for (int i = 0; i < ProgramArgumentCount(); ++i) {
        append(kBlank);
        for (const char* byte = ProgramArgument(i); *byte != '\0'; ++byte) {
            append(*byte);
        }
    }
    area[length] = kTailEnd;
}
