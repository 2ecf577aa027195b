// The keyboard's modes over termios: quiet for the run, handed back at a stop and at the end.
#include "platform/host/terminal_modes.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Read by the signal handlers.
volatile sig_atomic_t modesKept;
volatile sig_atomic_t modesHandedBack;
int keyboard = -1;
termios modesFound;
termios modesAtStop;

}  // namespace

bool TerminalInForeground(int fd) {
    // tcgetpgrp fails on anything but the controlling terminal, so a file costs one call.
    const pid_t group = tcgetpgrp(fd);
    return group >= 0 && group == getpgrp();
}

void QuietenKeyboard(int terminal) {
    if (modesKept || terminal < 0 || tcgetattr(terminal, &modesFound) != 0) {
        return;
    }
    termios quiet = modesFound;
    // ECHONL would still echo a typed Enter in line mode.
    quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL));
    // Now, not after the output drains: the keys typed meanwhile must not be echoed either.
    if (tcsetattr(terminal, TCSANOW, &quiet) == 0) {
        keyboard = terminal;
        modesHandedBack = 0;
        modesKept = 1;
    }
}

void RestoreTerminalModes() {
    if (!modesKept) {
        return;
    }
    modesKept = 0;
    if (TerminalInForeground(keyboard)) {
        tcsetattr(keyboard, TCSANOW, &modesFound);
    }
}

void HandBackTerminalModes() {
    if (!modesKept || !TerminalInForeground(keyboard) || tcgetattr(keyboard, &modesAtStop) != 0) {
        return;
    }
    modesKept = 0;
    modesHandedBack = 1;
    tcsetattr(keyboard, TCSANOW, &modesFound);
}

void TakeBackTerminalModes() {
    if (!modesHandedBack || !TerminalInForeground(keyboard)) {
        return;
    }
    modesHandedBack = 0;
    if (tcsetattr(keyboard, TCSANOW, &modesAtStop) == 0) {
        modesKept = 1;
    }
}
