// RAWEXEC.EXE, which starts a program through EXEC with a command tail of the test's own bytes (127
// of them without 0Dh, or none leading blank: what no shell passes) and standard error in a file:
// the batch line that runs it, and its report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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

// Writes the tail area into `folder`/`run`.TAI and gives the batch line that starts `program` (a full
// name as a batch line names it, extension included) with it: its standard error into `run`.ERR,
// RAWEXEC's report into `run`.REP. `run`: five letters at most.
std::string RawExecLine(const std::string& folder, const std::string& run, const std::string& program,
                        const std::string& tailArea);

// What the run's program wrote on standard error, and the report; none where RAWEXEC wrote none.
std::optional<std::string> RawExecErrors(const std::string& folder, const std::string& run);
std::optional<RawExecReport> ReadRawExecReport(const std::string& folder, const std::string& run);
