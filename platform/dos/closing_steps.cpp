// DOS program end: the closing steps and the key prompt after a full fatal error report.
#include "platform/dos/closing_steps.h"

#include "platform/configuration.h"

#include "platform/dos/dos_call.h"
#include "platform/dos/far_memory.h"
#include "platform/dos/interrupt_handlers.h"
#include "platform/dos/program_start.h"
#include "platform/program_end.h"
#include "platform/sequential_file.h"

namespace {

// Direct console output: DL is the byte to write.
constexpr std::uint16_t kDirectConsoleOutput = DosFunction(kDirectConsoleIo);
// The type-ahead thrown away, then a key read without echo.
constexpr std::uint16_t kFlushThenKeyWithoutEcho = DosFunction(kFlushThenInput, kKeyWithoutEcho);

// The BIOS timer count, about 18.2 ticks a second.
constexpr std::uint16_t kBiosTickCount = 0x006C;
constexpr std::uint16_t kPromptPauseTicks = AUTHEN_KEY_PROMPT_PAUSE_MS * 182 / 10000;

constexpr char kLineEnd[] = "\r\n";
constexpr char kKeyPrompt[] = "Hit any key to return to system";

bool ending;

template <std::uint16_t N>
void WriteDirect(const char (&text)[N]) {
    WriteDirectConsole(text, N - 1);
}

void Pause() {
    const std::uint16_t start = PeekWord(kBiosDataSegment, kBiosTickCount);
    while (static_cast<std::uint16_t>(PeekWord(kBiosDataSegment, kBiosTickCount) - start) <
           kPromptPauseTicks) {
    }
}

void KeyPrompt() {
    WriteDirect(kLineEnd);
    WriteDirect(kKeyPrompt);
    Pause();
    // An extended key comes as 00h and its scan code: both are taken, so the shell sees neither.
    if (LowByte(DosAnswer(kFlushThenKeyWithoutEcho).ax) == 0) {
        DosAnswer(DosFunction(kKeyWithoutEcho));
    }
    WriteDirect(kLineEnd);
}

}  // namespace

bool ProgramEnding() { return ending; }

void BeginEnding() { ending = true; }

void WriteDirectConsole(const char* text, std::uint16_t length) {
    for (std::uint16_t i = 0; i < length; ++i) {
        DosAnswer(kDirectConsoleOutput, 0, 0, static_cast<std::uint8_t>(text[i]));
    }
}

void TakeClosingSteps(bool keyPrompt, std::uint8_t exitCode) {
    BeginEnding();
    CloseOpenSequentialFile();
    if (keyPrompt) {
        KeyPrompt();
    }
    RestoreBreakState();
    RestoreInterruptHandlers();
    // DOS writes out its buffers on the way; a critical error there that DOS does not let the
    // handler fail brings the call back here, and the end is asked for again.
    while (true) {
        DosAnswer(DosFunction(kEndProgram, exitCode));
    }
}
