// QuietenKeyboard / RestoreTerminalModes over termios.
#include "platform/host/terminal_modes.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Read by RestoreTerminalModes, which may run in a signal handler.
volatile sig_atomic_t modesKept;
int keyboard = -1;
termios modesFound;

bool InForeground(int terminal) { return tcgetpgrp(terminal) == getpgrp(); }

int KeyboardTerminal() {
    if (isatty(STDIN_FILENO) == 1) {
        return STDIN_FILENO;
    }
    return isatty(STDOUT_FILENO) == 1 ? STDOUT_FILENO : -1;
}

}  // namespace

void QuietenKeyboard() {
    if (modesKept) {
        return;
    }
    const int terminal = KeyboardTerminal();
    if (terminal < 0 || !InForeground(terminal) || tcgetattr(terminal, &modesFound) != 0) {
        return;
    }
    termios quiet = modesFound;
    // ECHONL would still echo a typed Enter in line mode.
    quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL));
    // Now, not after the output drains: the keys typed meanwhile must not be echoed either.
    if (tcsetattr(terminal, TCSANOW, &quiet) == 0) {
        keyboard = terminal;
        modesKept = 1;
    }
}

void RestoreTerminalModes() {
    if (!modesKept) {
        return;
    }
    modesKept = 0;
    if (InForeground(keyboard)) {
        tcsetattr(keyboard, TCSANOW, &modesFound);
    }
}
