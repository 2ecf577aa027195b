// Host-only console steps: the terminal at start, at a stop and at the end, and the fatal error report.
#pragma once

#include <cstddef>

// For standard output on a terminal in the foreground, at start: learns the screen's size and the
// terminal's control sequences (LoadTerminalSequences). Without a call the console writes DOS's
// stream form.
void StartTerminalConsole();

// Writes out console text still held in memory.
void FlushConsole();

// Writes `length` bytes to standard output at once, past the console's buffer and cursor (the host's
// direct console output). Retries interrupted and partial writes; gives up on an error. Once a write
// found no reader left (EPIPE), this and every console write drop their text.
void WriteStandardOutput(const char* bytes, std::size_t length);

// Program end on a terminal: flushes, then ResetTerminalScreen (the whole screen as the window now has
// it, should its size have changed).
void FinishConsole();

// Gives the shell back the whole screen as its scrolling area and the terminal's default attributes,
// leaving the cursor where it is; each only if the program changed it. Text still held in memory is
// not written. Async-signal-safe, for the signals that end the program.
void ResetTerminalScreen();

// Before a stop: as ResetTerminalScreen, and remembers what TakeBackTerminalScreen owes. Async-signal-safe.
void HandBackTerminalScreen();

// After a stop, in the foreground only: the text area again with the cursor where it stood, and the
// colour of the text written last. Async-signal-safe.
void TakeBackTerminalScreen();
