// Host program end: the closing steps and the key prompt that follows a full fatal error report.
#include "platform/program_end.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/configuration.h"
#include "platform/host/program_end.h"
#include "platform/host/handle_table.h"
#include "platform/host/console.h"
#include "platform/host/terminal_modes.h"
#include "platform/shared/sequential_file.h"

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr char kKeyPrompt[] = "Hit any key to return to system";
constexpr long kPromptPauseNanoseconds = AUTHEN_KEY_PROMPT_PAUSE_MS * 1'000'000L;

template <std::size_t N>
void WriteText(const char (&text)[N]) {
    WriteStandardOutput(text, N - 1);
}

void Pause() {
    timespec remaining{0, kPromptPauseNanoseconds};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

// Keys typed while the prompt shows go unechoed into the type-ahead, as they would on DOS, so the
// terminal leaves line mode (echo is already off for the run) before the prompt is written. Ctrl-C counts as
// a key, as it does for DOS's key wait with break checking off.
void KeyPrompt() {
    termios saved{};
    const bool terminalModeKnown = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminalModeKnown) {
        termios raw = saved;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    WriteText(kLineEnd);
    WriteText(kKeyPrompt);
    Pause();
    tcflush(STDIN_FILENO, TCIFLUSH);
    char key = 0;
    while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    }
    WriteText(kLineEnd);
    if (terminalModeKnown) {
        tcsetattr(STDIN_FILENO, TCSADRAIN, &saved);
    }
}

}  // namespace

void TakeClosingSteps(bool keyPrompt, int exitCode) {
    CloseOpenSequentialFile();
    CloseAllHostHandles();
    FlushConsole();
    if (keyPrompt) {
        KeyPrompt();
    }
    FinishConsole();
    RestoreTerminalModes();
    std::_Exit(exitCode);
}

void EndProgram() { TakeClosingSteps(false, 0); }

void EndProgramWithExitCode(std::uint8_t exitCode) { TakeClosingSteps(false, exitCode); }
