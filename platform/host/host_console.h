// Host-only console steps for program end and the fatal error report.
#pragma once

#include <cstddef>

// Writes out console text still held in memory.
void FlushConsole();

// Writes `length` bytes to standard output at once, past the console's buffer and cursor (the host's
// direct console output). Retries interrupted and partial writes; gives up on an error. Once a write
// found no reader left (EPIPE), this and every console write drop their text.
void WriteStandardOutput(const char* bytes, std::size_t length);

// Program end on a terminal: flushes, then ResetTerminalScreen.
void FinishConsole();

// Gives the shell back the whole screen as its scrolling area and the terminal's default attributes,
// leaving the cursor where it is; each only if the program changed it. Text still held in memory is
// not written. Async-signal-safe, for the signals that end the program.
void ResetTerminalScreen();
