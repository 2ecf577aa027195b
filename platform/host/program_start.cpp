// Host program start: the device check of the standard handles, the signals of the run and the
// keyboard's echo.
#include "platform/host/program_start.h"

#include <signal.h>
#include <unistd.h>

#include <cstddef>

#include "platform/host/host_console.h"
#include "platform/host/terminal_modes.h"

// Every module-level variable of the program starts at zero without a step of ours: they all have
// static storage duration and are zero-initialised (or constant-initialised) before main.
namespace {

enum class RunAction { Ignore, EndAfterTerminalReset };

struct RunSignal {
    int number;
    RunAction action;
};

constexpr RunSignal kRunSignals[] = {
    {SIGINT, RunAction::Ignore},
    {SIGQUIT, RunAction::Ignore},
    {SIGPIPE, RunAction::Ignore},
    {SIGTERM, RunAction::EndAfterTerminalReset},
    {SIGHUP, RunAction::EndAfterTerminalReset},
};
constexpr std::size_t kRunSignalCount = sizeof kRunSignals / sizeof kRunSignals[0];

int argumentCount;
char** arguments;
bool inputIsConsole;
bool outputIsConsole;
// Read in the signal handler.
volatile sig_atomic_t dispositionReplaced[kRunSignalCount];
struct sigaction dispositionFound[kRunSignalCount];

void RestoreDispositions() {
    for (std::size_t i = 0; i < kRunSignalCount; ++i) {
        if (dispositionReplaced[i]) {
            dispositionReplaced[i] = 0;
            sigaction(kRunSignals[i].number, &dispositionFound[i], nullptr);
        }
    }
}

// Async-signal-safe steps only: the terminal is put back with write(2) and tcsetattr.
void EndAfterTerminalReset(int number) {
    ResetTerminalScreen();
    RestoreStartState();
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(number, &byDefault, nullptr);
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, number);
    raise(number);
    sigprocmask(SIG_UNBLOCK, &own, nullptr);
}

void ReplaceDispositions() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction end {};
    end.sa_handler = EndAfterTerminalReset;
    // One ending signal at a time; the second finds the terminal already put back.
    sigemptyset(&end.sa_mask);
    for (const RunSignal& run : kRunSignals) {
        if (run.action == RunAction::EndAfterTerminalReset) {
            sigaddset(&end.sa_mask, run.number);
        }
    }
    for (std::size_t i = 0; i < kRunSignalCount; ++i) {
        const int number = kRunSignals[i].number;
        if (dispositionReplaced[i]) {
            continue;  // still the run's own: what was found before it is what gets put back
        }
        if (kRunSignals[i].action == RunAction::EndAfterTerminalReset) {
            // Ignored by whoever started the program (nohup, for one): it is not the program's to end by.
            if (sigaction(number, nullptr, &dispositionFound[i]) != 0 ||
                dispositionFound[i].sa_handler == SIG_IGN) {
                continue;
            }
        }
        const struct sigaction& replacement = kRunSignals[i].action == RunAction::Ignore ? ignore : end;
        dispositionReplaced[i] = sigaction(number, &replacement, &dispositionFound[i]) == 0;
    }
}

}  // namespace

void StartProgram(int argc, char** argv) {
    argumentCount = argc > 1 ? argc - 1 : 0;
    arguments = argc > 1 ? argv + 1 : nullptr;
    inputIsConsole = isatty(STDIN_FILENO) == 1;
    outputIsConsole = isatty(STDOUT_FILENO) == 1;
    // Before echo goes off: from then on an ending signal must find its way back.
    ReplaceDispositions();
    QuietenKeyboard();
}

bool StandardInputIsConsole() { return inputIsConsole; }

bool StandardOutputIsConsole() { return outputIsConsole; }

int ProgramArgumentCount() { return argumentCount; }

const char* ProgramArgument(int index) { return arguments[index]; }

void RestoreStartState() {
    // Modes first: once SIGTERM is back to its default it ends the program without them.
    RestoreTerminalModes();
    RestoreDispositions();
}
