// The program's normal end.
//
// Each program binds its own ends at link time, by the sources its build lists, and by nothing else:
// - the host programs (authen, wordsum, the tests): platform/host/program_end.cpp, in the host
//   platform library (platform/host/CMakeLists.txt);
// - AUTHEN.EXE: platform/dos/authen/program_end.cpp (AUTHEN_DOS_CHECKER_SOURCES, cmake/sources.cmake);
// - WORDSUM.EXE: wordsum/dos/program_end.cpp (AUTHEN_DOS_WORDSUM_SOURCES, cmake/sources.cmake);
// - the fuzzers: fuzz/program_end_stub.cpp, an object of each fuzzer's own, so the linker never takes
//   the host platform library's member (fuzz/CMakeLists.txt).
// A link, and not a pointer set at start, because every end must work before anything has run (a
// start-up failure ends the program) and costs the DOS programs no bytes; the DOS ends after a fatal
// report (platform/dos/program_end.h) are bound the same way.
#pragma once

#include <cstdint>

// Every end takes these closing steps: files still open are written out and closed; on DOS the break
// state and the interrupt vectors the start saved are put back (INT 23h is DOS's to put back,
// platform/dos/closing_steps.h); on the host the terminal's screen and keyboard modes are handed back,
// while the signal dispositions of the run stay, as the process ends with them; and the program
// returns to the system with exit code 0. A DOS tool, which reaches this end only through the file
// calls' failures, returns its failure code instead.
[[noreturn]] void EndProgram();

// The same closing steps, with `exitCode` for the system: a tool's own end.
[[noreturn]] void EndProgramWithExitCode(std::uint8_t exitCode);
