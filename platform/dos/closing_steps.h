// The closing steps every end of a DOS program takes, and the fatal report at a given place.
#pragma once

#include <cstdint>

#include "platform/fatal_error.h"

// Closes a result file still open, shows the key prompt when `keyPrompt` is set, puts back the break
// state and every replaced interrupt vector, and returns to DOS with `exitCode` (0 for the checker).
[[noreturn]] void TakeClosingSteps(bool keyPrompt, std::uint8_t exitCode);

// The closing steps after a fatal error report, with the key prompt when `keyPrompt` is set, and the
// exit code of the program's ends that it does not choose itself: 0 for the checker, whose every end
// gives 0; a tool's failure code. Each program brings its own (program_end.cpp).
[[noreturn]] void EndAfterFatalReport(bool keyPrompt);

// True once an end has begun (a fatal report or the closing steps): a critical error raised by
// them is answered without a report of its own.
bool ProgramEnding();
void BeginEnding();

// Writes `length` bytes through DOS direct console output (INT 21h AH=06h), which reaches standard
// output also when it is redirected. A byte FFh cannot be sent that way; no text of ours holds one.
void WriteDirectConsole(const char* text, std::uint16_t length);

// The full fatal error report with `segment`:`offset` as the place of the failing operation, then the
// closing steps, with the key prompt when standard input and output are both the console.
[[noreturn]] void FatalErrorAt(FatalMessage message, std::uint16_t segment, std::uint16_t offset);
