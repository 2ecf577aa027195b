// The program's own handlers of INT 00h (divide error), 04h (overflow), 23h (Ctrl-Break) and 24h
// (DOS critical error).
#pragma once

// Installs the critical-error check run after every interrupt the program issues, then saves the
// vectors of INT 00h, 04h and 24h and points them at the program's handlers (program start); the
// closing steps put those back. INT 23h is pointed at a handler that ignores the break and is left
// for DOS to put back from the program segment prefix at the end.
void InstallInterruptHandlers();
