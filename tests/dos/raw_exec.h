// RAWEXEC.EXE, which starts a program through EXEC with a command tail of the test's own bytes (127
// of them without 0Dh, or a tail without its leading blank: what no shell passes) and standard error
// in a file: its report, and runs of programs through it with the outcome each must give.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/dos/dos_fixtures.h"

inline constexpr char kRawExec[] = "F:\\RAWEXEC";

struct RawExecReport {
    std::uint16_t execError;        // 0 when EXEC started the program, else DOS's error code
    std::uint16_t returnCode;       // INT 21h AH=4Dh afterwards: AH how the program ended, AL its exit code
    std::uint16_t endedThroughDos;  // 1 when DOS's current PSP was RAWEXEC's own again after EXEC
};

static_assert(sizeof(RawExecReport) == 6, "no padding: the file layout is the struct");

// The command tail area a program finds from offset 80h of its PSP: the count, then `text`, then
// 0Dh unless `text` fills all 127 bytes.
std::string TailArea(const std::string& text);

// One start of `program` (a full name as a batch line names it, extension included) through RAWEXEC
// with the tail area of `tail`, and what it must give: its standard output and standard error, and
// a normal end through DOS with `exitCode`. `run` names its files: five letters at most.
struct RawExecCase {
    const char* run;
    const char* program;
    std::string tail;
    std::string output;
    std::string errors;
    std::uint8_t exitCode;
};

// Starts every case in one run of `run` in `folder`, in order, and expects each case's outcome.
void ExpectRawExecOutcomes(const std::string& folder, const std::vector<RawExecCase>& cases,
                           const DosRunner& run = RunBatchInDosbox);
