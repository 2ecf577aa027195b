// Host program end: the closing steps and the key prompt that follows a full fatal error report.
#include "platform/program_end.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/configuration.h"
#include "platform/host/console.h"
#include "platform/host/handle_table.h"
#include "platform/host/program_end.h"
#include "platform/host/terminal_modes.h"
#include "platform/sequential_file.h"
#include "platform/shared/console_texts.h"

namespace {

constexpr long kPromptPauseNanoseconds = AUTHEN_KEY_PROMPT_PAUSE_MS * 1'000'000L;
constexpr long kNanosecondsPerSecond = 1'000'000'000L;

template <std::size_t N>
void WriteText(const char (&text)[N]) {
    WriteStandardOutput(text, N - 1);
}

// Until a deadline on the monotonic clock: a sleep taken up again after each signal with what it had
// left would end later at every interruption, and a flood of SIGWINCH would stretch the pause (and
// flush the keys typed after it).
void Pause() {
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_nsec += kPromptPauseNanoseconds;
    deadline.tv_sec += deadline.tv_nsec / kNanosecondsPerSecond;
    deadline.tv_nsec %= kNanosecondsPerSecond;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

// A user who waits at the prompt may resize the window meanwhile, and a stop or an end by a signal
// must hand back the screen as it is then. SIGWINCH is let through only inside ppoll, so a resize
// noted after the check wakes the wait at once.
void WaitForKeyFollowingResizes() {
    sigset_t resize;
    sigemptyset(&resize);
    sigaddset(&resize, SIGWINCH);
    sigset_t before;
    sigprocmask(SIG_BLOCK, &resize, &before);
    sigset_t during = before;
    sigdelset(&during, SIGWINCH);
    pollfd key{STDIN_FILENO, POLLIN, 0};
    for (;;) {
        FollowNotedScreenResize();
        if (ppoll(&key, 1, nullptr, &during) >= 0 || errno != EINTR) {
            break;
        }
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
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
    WaitForKeyFollowingResizes();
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
