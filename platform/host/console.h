// Host-only console steps: the terminal at start, at a stop and at the end, and the fatal error report.
#pragma once

#include <signal.h>

#include <cstddef>

// For standard output on a terminal in the foreground, at start: learns the screen's size and the
// terminal's control sequences (LoadTerminalSequences), and sets FollowNotedScreenResize as the host
// DOS layer's service hook (SetDosServiceHook). Without a call the console writes DOS's stream form.
void StartTerminalConsole();

// SIGWINCH's handler: notes that the window's size may have changed. Async-signal-safe.
void NoteScreenResize(int);

// Reads the window's size again and, where it changed, keeps it for the console's rows and columns and
// makes the terminal's restore sequences (the whole screen at a stop and at the end, the text area
// after a stop) for it, so that the signal handlers hand back the screen as it is now; then sets the
// text area that a stop handed back and the continuation left owed (TakeBackTerminalScreen). Every
// signal is held back meanwhile, the size's read included. Nothing for the stream form.
void FollowScreenSize();

// FollowScreenSize once a resize was noted: at every DOS service call, as the DOS layer's service hook
// (each read of a support file among them, so a run that shows nothing for a long time, as launch mode
// does, follows too), before held text is written (FlushConsole) and in the key prompt's wait; the
// size is read once for each noted resize.
extern volatile sig_atomic_t screenResizeNoted;
inline void FollowNotedScreenResize() {
    if (screenResizeNoted) {
        FollowScreenSize();
    }
}

// Writes out console text still held in memory.
void FlushConsole();

// Writes `length` bytes to standard output at once, past the console's buffer and cursor (the host's
// direct console output). Retries interrupted and partial writes; gives up on an error. Once a write
// found no reader left (EPIPE), this and every console write drop their text.
void WriteStandardOutput(const char* bytes, std::size_t length);

// Program end on a terminal: flushes, FollowScreenSize (a resize is followed even where SIGWINCH was
// left ignored), then ResetTerminalScreen.
void FinishConsole();

// Gives the shell back the whole screen as its scrolling area and the terminal's default attributes,
// leaving the cursor where it is; each only if the program changed it. Text still held in memory is
// not written. Async-signal-safe, for the signals that end the program.
void ResetTerminalScreen();

// Before a stop: as ResetTerminalScreen, and remembers what TakeBackTerminalScreen owes. Async-signal-safe.
void HandBackTerminalScreen();

// After a stop, in the foreground only: the text area again with the cursor where it stood, and the
// colour of the text written last. A stopped job gets no SIGWINCH, so the window's size is read here:
// when it changed, the resize is noted, and a text area of another height is left owed to the main
// line, which makes its sequences (formatting is no work for a signal handler) and sets it before the
// next output reaches the terminal. Async-signal-safe.
void TakeBackTerminalScreen();
