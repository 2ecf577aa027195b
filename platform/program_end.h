// The program's normal end.
#pragma once

// Every end takes these closing steps: files still open are written out and closed, the break state
// and every replaced interrupt vector (DOS) or signal disposition (host) are put back, and the program
// returns to the system with exit code 0.
[[noreturn]] void EndProgram();
