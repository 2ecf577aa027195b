// The program's normal end.
#pragma once

#include <cstdint>

// Every end takes these closing steps: files still open are written out and closed, the break state
// and every replaced interrupt vector (DOS) or signal disposition (host) are put back, and the program
// returns to the system with exit code 0. A DOS tool, which reaches this end only through the file
// calls' failures, returns its failure code instead.
[[noreturn]] void EndProgram();

// The same closing steps, with `exitCode` for the system: a tool's own end.
[[noreturn]] void EndProgramWithExitCode(std::uint8_t exitCode);
