// DOS program end: the closing steps, which put back what the start-up changed, and the key prompt
// after a full fatal error report. Every call here is raw, the result file's close in
// CloseOpenSequentialFile included: the end answers its own critical errors.
#include "platform/dos/closing_steps.h"

#include "platform/configuration.h"
#include "platform/dos/far_memory.h"
#include "platform/dos/machine_state.h"
#include "platform/sequential_file.h"
#include "platform/shared/console_texts.h"
#include "platform/shared/dos_call.h"

namespace {

// Direct console output: DL is the byte to write.
constexpr std::uint16_t kDirectConsoleOutput = DosFunction(kDirectConsoleIo);
// The type-ahead thrown away, then a key read without echo.
constexpr std::uint16_t kFlushThenKeyWithoutEcho = DosFunction(kFlushThenInput, kKeyWithoutEcho);

// The BIOS timer count, about 18.2 ticks a second.
constexpr std::uint16_t kBiosTickCount = 0x006C;
constexpr std::uint16_t kPromptPauseTicks = AUTHEN_KEY_PROMPT_PAUSE_MS * 182 / 10000;

constexpr std::uint16_t kSetBreakChecking = DosFunction(kBreakChecking, 1);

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
    if (LowByte(RawDosCall(kFlushThenKeyWithoutEcho).ax) == 0) {
        RawDosCall(DosFunction(kKeyWithoutEcho));
    }
    WriteDirect(kLineEnd);
}

void RestoreBreakState() {
    if (machineState.breakStateSaved) {
        machineState.breakStateSaved = false;
        RawDosCall(kSetBreakChecking, 0, 0, machineState.savedBreakState);
    }
}

void RestoreInterruptVectors() {
    for (unsigned i = 0; i < kReplacedVectorCount; ++i) {
        SavedVector& vector = machineState.vectors[i];
        if (vector.saved) {
            vector.saved = false;
            RawInterruptCall(kDosInterrupt, DosFunction(kSetVector, kReplacedVectors[i]), 0, 0, vector.offset,
                             vector.segment);
        }
    }
}

}  // namespace

void WriteDirectConsole(const char* text, std::uint16_t length) {
    for (std::uint16_t i = 0; i < length; ++i) {
        RawDosCall(kDirectConsoleOutput, 0, 0, static_cast<std::uint8_t>(text[i]));
    }
}

void TakeClosingSteps(bool keyPrompt, std::uint8_t exitCode) {
    machineState.ending = true;
    CloseOpenSequentialFile();
    if (keyPrompt) {
        KeyPrompt();
    }
    RestoreBreakState();
    RestoreInterruptVectors();
    // DOS writes out its buffers on the way; a critical error there that DOS does not let the
    // handler fail brings the call back here, and the end is asked for again.
    while (true) {
        RawDosCall(DosFunction(kEndProgram, exitCode));
    }
}
