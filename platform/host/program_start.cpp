// Host program start: the device check of the standard handles and Ctrl-C switched off for the run.
#include "platform/host/program_start.h"

#include <signal.h>
#include <unistd.h>

// Every module-level variable of the program starts at zero without a step of ours: they all have
// static storage duration and are zero-initialised (or constant-initialised) before main.
namespace {

int argumentCount;
char** arguments;
bool inputIsConsole;
bool outputIsConsole;
bool breakStateSaved;
struct sigaction savedInterruptAction;

}  // namespace

void StartProgram(int argc, char** argv) {
    argumentCount = argc > 1 ? argc - 1 : 0;
    arguments = argc > 1 ? argv + 1 : nullptr;
    inputIsConsole = isatty(STDIN_FILENO) == 1;
    outputIsConsole = isatty(STDOUT_FILENO) == 1;

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    breakStateSaved = sigaction(SIGINT, &ignore, &savedInterruptAction) == 0;
}

bool StandardInputIsConsole() { return inputIsConsole; }

bool StandardOutputIsConsole() { return outputIsConsole; }

int ProgramArgumentCount() { return argumentCount; }

const char* ProgramArgument(int index) { return arguments[index]; }

void RestoreBreakState() {
    if (breakStateSaved) {
        sigaction(SIGINT, &savedInterruptAction, nullptr);
        breakStateSaved = false;
    }
}
