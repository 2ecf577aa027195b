// The closing steps every end of a DOS program takes, and the direct console writes of its reports.
#pragma once

#include <cstdint>

// Marks the end as begun, closes a result file still open, shows the key prompt when `keyPrompt` is
// set, puts back the break state and the vectors of INT 00h, 04h and 24h, and returns to DOS with
// `exitCode`. INT 23h stays the program's handler: DOS puts the parent's back from the program segment
// prefix after 4Ch, and put back here it would meet a break still pending at 4Ch, which DOS acts on
// there, and end the program as a Ctrl-C termination.
[[noreturn]] void TakeClosingSteps(bool keyPrompt, std::uint8_t exitCode);

// Writes `length` bytes through DOS direct console output (INT 21h AH=06h), which reaches standard
// output also when it is redirected. A byte FFh cannot be sent that way; no text of ours holds one.
void WriteDirectConsole(const char* text, std::uint16_t length);
