// The program's normal end.
#pragma once

#include <cstdint>

// Every end takes these closing steps: files still open are written out and closed, the break state
// and every replaced interrupt vector (DOS) or signal disposition (host) are put back, and the program
// returns to the system with exit code 0.
[[noreturn]] void EndProgram();

// The same closing steps, with `exitCode` for the system: a tool's end after a failure.
[[noreturn]] void EndProgramWithExitCode(std::uint8_t exitCode);
