// Host program start: the device check of the standard handles, the signals of the run and the
// keyboard's echo.
#include "platform/host/program_start.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/console.h"
#include "platform/host/terminal_modes.h"

// Every module-level variable of the program starts at zero without a step of ours: they all have
// static storage duration and are zero-initialised (or constant-initialised) before main.
namespace {

// Break checking is off; a reader that went away costs only its text; a write past the file-size
// limit is a short write, which the result file reports as a full disk.
constexpr int kIgnoredSignals[] = {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ};

// The asynchronous signals whose default ends the program (SIGIO is also SIGPOLL); the real-time
// signals join them.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP,  SIGALRM, SIGUSR1,   SIGUSR2, SIGVTALRM,
                                  SIGPROF, SIGXCPU, SIGIO,   SIGSTKFLT, SIGPWR};

// Bugs, not requests: they keep whatever disposition they have, so that a sanitizer's handler
// reports them, and they are never blocked in the handlers below.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};

int argumentCount;
char** arguments;
bool inputIsConsole;
bool outputIsConsole;

struct sigaction Disposition(void (*handler)(int), const sigset_t& mask) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = mask;
    // A stop and its continuation interrupt nothing that the program is doing.
    action.sa_flags = SA_RESTART;
    return action;
}

// Async-signal-safe steps only: the terminal is put back with write(2) and tcsetattr.
void EndAfterTerminalHandBack(int number) {
    ResetTerminalScreen();
    RestoreTerminalModes();
    sigset_t none;
    sigemptyset(&none);
    const struct sigaction byDefault = Disposition(SIG_DFL, none);
    sigaction(number, &byDefault, nullptr);
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, number);
    raise(number);
    sigprocmask(SIG_UNBLOCK, &own, nullptr);
}

void TakeTerminalBack() {
    TakeBackTerminalScreen();
    // Last: once echo is off again, the screen's own sequences have been written.
    TakeBackTerminalModes();
}

// Ctrl-Z: the shell gets its modes and its whole screen for the stop, and the program stops by
// SIGTSTP itself, as the shell expects of a stopped job.
void StopAfterTerminalHandBack(int) {
    const int savedErrno = errno;
    HandBackTerminalScreen();
    HandBackTerminalModes();
    sigset_t none;
    sigemptyset(&none);
    const struct sigaction byDefault = Disposition(SIG_DFL, none);
    struct sigaction own {};
    sigaction(SIGTSTP, &byDefault, &own);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    raise(SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    // Continued, or never stopped: the kernel does not stop an orphaned process group for SIGTSTP.
    sigaction(SIGTSTP, &own, nullptr);
    TakeTerminalBack();
    errno = savedErrno;
}

// SIGCONT: a stop that left the terminal handed back while the program was continued in the
// background (`bg`) is made good once it runs in the foreground again (`fg`); otherwise nothing is
// owed.
void ContinueWithTheTerminal(int) {
    const int savedErrno = errno;
    TakeTerminalBack();
    errno = savedErrno;
}

void IgnoreRunSignals() {
    sigset_t none;
    sigemptyset(&none);
    const struct sigaction ignore = Disposition(SIG_IGN, none);
    for (const int number : kIgnoredSignals) {
        sigaction(number, &ignore, nullptr);
    }
}

// One call a signal; a second only for a signal that whoever started the program left ignored
// (nohup, for one): it is not the program's to end or stop by.
void Catch(int number, const struct sigaction& action) {
    struct sigaction found {};
    if (sigaction(number, &action, &found) == 0 && found.sa_handler == SIG_IGN) {
        sigaction(number, &found, nullptr);
    }
}

void HandTerminalBackAtEverySignal() {
    // One signal at a time in the handlers, the faults excepted.
    sigset_t handlerMask;
    sigfillset(&handlerMask);
    for (const int number : kFaultSignals) {
        sigdelset(&handlerMask, number);
    }
    // Held until every disposition is in place: an ignored signal arriving between Catch's two calls
    // is then discarded as the caller wanted.
    sigset_t callersMask;
    sigprocmask(SIG_BLOCK, &handlerMask, &callersMask);
    const struct sigaction end = Disposition(EndAfterTerminalHandBack, handlerMask);
    for (const int number : kEndingSignals) {
        Catch(number, end);
    }
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) {
        Catch(number, end);
    }
    Catch(SIGTSTP, Disposition(StopAfterTerminalHandBack, handlerMask));
    Catch(SIGCONT, Disposition(ContinueWithTheTerminal, handlerMask));
    Catch(SIGWINCH, Disposition(NoteScreenResize, handlerMask));
    sigprocmask(SIG_SETMASK, &callersMask, nullptr);
}

}  // namespace

void StartProgram(int argc, char** argv) {
    argumentCount = argc > 1 ? argc - 1 : 0;
    arguments = argc > 1 ? argv + 1 : nullptr;
    IgnoreRunSignals();
    inputIsConsole = TerminalInForeground(STDIN_FILENO);
    outputIsConsole = TerminalInForeground(STDOUT_FILENO);
    if (!inputIsConsole && !outputIsConsole) {
        return;  // nothing of the terminal's changes, so every other signal may keep its default
    }
    // Before anything on the terminal changes: from then on every signal must find the way back.
    HandTerminalBackAtEverySignal();
    if (outputIsConsole) {
        StartTerminalConsole();
    }
    QuietenKeyboard(inputIsConsole ? STDIN_FILENO : STDOUT_FILENO);
}

bool StandardInputIsConsole() { return inputIsConsole; }

bool StandardOutputIsConsole() { return outputIsConsole; }

int ProgramArgumentCount() { return argumentCount; }

const char* ProgramArgument(int index) { return arguments[index]; }
