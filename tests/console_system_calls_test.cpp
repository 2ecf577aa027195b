// The host console's calls into the OS, watched from inside the program: this test program's own
// ioctl, ppoll and write stand before the C library's, count the window-size reads, look at the
// signal mask at each, and put a resize or a stop at the moments where a fault would show.
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/host/console.h"
#include "platform/host/program_end.h"
#include "platform/host/program_start.h"
#include "platform/program_end.h"
#include "tests/terminal_child.h"
#include "tests/terminal_model.h"

namespace {

// Set by a test's child body; the children share nothing with the test itself.
volatile bool countSizeReads;
int sizeReads;
bool sizeReadWithSignalsLetThrough;
volatile bool resizeAtTheFirstWait;
volatile bool stopAfterEveryWrite;
volatile bool insideWrite;
constexpr unsigned short kColumns = 20;
constexpr unsigned short kRows = 6;
constexpr unsigned short kGrownRows = 9;

bool EverySignalOfTheHandlersBlocked() {
    sigset_t mask;
    sigprocmask(SIG_SETMASK, nullptr, &mask);
    for (const int number : {SIGTSTP, SIGCONT, SIGWINCH, SIGTERM, SIGHUP}) {
        if (!sigismember(&mask, number)) {
            return false;
        }
    }
    return true;
}

void GrowTheWindow() {
    winsize grown{};
    grown.ws_col = kColumns;
    grown.ws_row = kGrownRows;
    syscall(SYS_ioctl, STDOUT_FILENO, TIOCSWINSZ, &grown);
}

}  // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (request == TIOCGWINSZ && countSizeReads) {
        ++sizeReads;
        sizeReadWithSignalsLetThrough |= !EverySignalOfTheHandlersBlocked();
    }
    return static_cast<int>(syscall(SYS_ioctl, fd, request, argument));
}

// A resize that lands after the program's last look for one and before it waits.
extern "C" int ppoll(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask) {
    if (resizeAtTheFirstWait) {
        resizeAtTheFirstWait = false;
        GrowTheWindow();
    }
    return static_cast<int>(syscall(SYS_ppoll, fds, count, timeout, mask, _NSIG / 8));
}

// Ctrl-Z right after a write reaches the terminal: the session leader is not stopped by the kernel,
// so its handlers hand the terminal back and take it again at once.
extern "C" ssize_t write(int fd, const void* bytes, size_t length) {
    const ssize_t written = syscall(SYS_write, fd, bytes, length);
    if (fd == STDOUT_FILENO && stopAfterEveryWrite && !insideWrite) {
        insideWrite = true;
        raise(SIGTSTP);
        insideWrite = false;
    }
    return written;
}

namespace {

char programName[] = "authen";

void Start() {
    char* argv[] = {programName, nullptr};
    StartProgram(1, argv);
}

TerminalOptions SmallScreen() {
    TerminalOptions options;
    options.columns = kColumns;
    options.rows = kRows;
    return options;
}

// A resize noted once and followed at the next call: the size is read once, whatever the number of
// calls after it, and with every signal of the handlers held back, since the restore sequences are
// made again after it. The exit code is the reads, plus 100 for a read with signals let through.
TEST(ConsoleCalls, ANotedResizeIsFollowedOnceWithTheSignalsHeldBack) {
    const TerminalRun run = RunOnTerminal(SmallScreen(), [] {
        Start();
        ConsoleClear();
        countSizeReads = true;
        GrowTheWindow();
        for (int call = 0; call < 5; ++call) {
            FollowNotedScreenResize();
        }
        countSizeReads = false;
        EndProgramWithExitCode(
            static_cast<std::uint8_t>(sizeReads + (sizeReadWithSignalsLetThrough ? 100 : 0)));
    });
    ASSERT_TRUE(run.exited) << strsignal(run.signal);
    EXPECT_EQ(run.exitCode, 1);
    TerminalModel screen(kColumns, kGrownRows, '#');
    screen.Feed(run.terminal);
    EXPECT_TRUE(screen.WholeScreenScrolls()) << run.terminal;
}

// A stop after each piece of held text reaches the terminal: the continuation takes back the colour
// of the text written last, so every piece shows in its own colour.
TEST(ConsoleCalls, AStopBetweenAnyTwoPiecesKeepsEachPieceInItsColour) {
    const TerminalRun run = RunOnTerminal(SmallScreen(), [] {
        Start();
        ConsoleClear();
        ConsoleWrite("d", 1);
        ConsoleSetForeground(kYellow);
        ConsoleWrite("YY", 2);
        ConsoleSetForeground(kLightGrey);
        ConsoleWrite("g", 1);
        ConsoleSetForeground(kYellow);
        ConsoleWrite("Y", 1);
        stopAfterEveryWrite = true;
        FlushConsole();
        stopAfterEveryWrite = false;
        EndProgram();
    });
    ASSERT_TRUE(run.exited) << strsignal(run.signal);
    TerminalModel screen(kColumns, kRows, '#');
    screen.Feed(run.terminal);
    EXPECT_TRUE(screen.Errors().empty()) << screen.Errors().front();
    EXPECT_EQ(screen.Row(1), "dYYgY");
    const int expected[] = {TerminalModel::kDefaultColour, 14, 14, TerminalModel::kDefaultColour, 14};
    for (int column = 1; column <= 5; ++column) {
        EXPECT_EQ(screen.Colour(1, column), expected[column - 1])
            << "column " << column << ": " << run.terminal;
    }
    EXPECT_TRUE(screen.DefaultAttributes());
}

struct WaitCase {
    const char* name;
    bool resizeBlockedAtStart;  // whoever started the program left SIGWINCH blocked
    bool atTheFirstWait;        // the resize between the last look and ppoll; else inside ppoll
};

void PrintTo(const WaitCase& param, std::ostream* out) { *out << param.name; }

class KeyPromptResize : public testing::TestWithParam<WaitCase> {};

// The window grows while the key prompt waits for its key, after the pause; then SIGTERM ends the
// run, which hands the shell the whole screen: of the grown window, so the wait followed the resize.
TEST_P(KeyPromptResize, TheWaitFollowsAResizeAndTheEndHandsBackTheWholeGrownScreen) {
    const WaitCase& wait = GetParam();
    TerminalOptions options = SmallScreen();
    options.signal = SIGTERM;
    options.signalAfter = "Hit any key to return to system";
    options.signalAfterMilliseconds = 1600;
    if (!wait.atTheFirstWait) {
        options.resizeColumns = kColumns;
        options.resizeRows = kGrownRows;
        options.resizeAfter = options.signalAfter;
        options.resizeAfterMilliseconds = 1000;
    }
    const TerminalRun run = RunOnTerminal(options, [&wait] {
        if (wait.resizeBlockedAtStart) {
            sigset_t resize;
            sigemptyset(&resize);
            sigaddset(&resize, SIGWINCH);
            sigprocmask(SIG_BLOCK, &resize, nullptr);
        }
        Start();
        ConsoleClear();
        ConsoleWriteLine("x", 1);
        resizeAtTheFirstWait = wait.atTheFirstWait;
        TakeClosingSteps(true, 0);
    });
    EXPECT_EQ(run.signal, SIGTERM) << strsignal(run.signal) << ": " << run.terminal;
    TerminalModel screen(kColumns, kGrownRows, '#');
    screen.Feed(run.terminal);
    EXPECT_TRUE(screen.Errors().empty()) << screen.Errors().front();
    EXPECT_TRUE(screen.WholeScreenScrolls()) << run.terminal;
    EXPECT_NE(run.terminal.rfind("\x1b[1;9r"), std::string::npos) << run.terminal;
}

INSTANTIATE_TEST_SUITE_P(Waits, KeyPromptResize,
                         testing::Values(WaitCase{"InsideTheWait", false, false},
                                         WaitCase{"InsideTheWaitBlockedAtStart", true, false},
                                         WaitCase{"BeforeTheWait", false, true},
                                         WaitCase{"BeforeTheWaitBlockedAtStart", true, true}),
                         [](const testing::TestParamInfo<WaitCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
