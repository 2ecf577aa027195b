// Host-only console steps for program end and the fatal error report.
#pragma once

#include <cstddef>

// Writes out console text still held in memory.
void FlushConsole();

// Writes `length` bytes to standard output at once, past the console's buffer and cursor (the host's
// direct console output). Retries interrupted and partial writes; gives up on an error.
void WriteStandardOutput(const char* bytes, std::size_t length);

// Program end on a terminal: flushes, then gives the shell back the whole screen as its scrolling area
// and its default foreground, leaving the cursor where the program left it.
void FinishConsole();
