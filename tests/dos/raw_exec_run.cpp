// RAWEXEC's tail files, batch lines and reports.
#include "tests/dos/raw_exec.h"

#include <cstring>
#include <optional>

#include <gtest/gtest.h>

#include "tests/program_run.h"

namespace {

constexpr std::size_t kTailAreaText = 127;

std::optional<RawExecReport> ReadReport(const std::string& path) {
    const std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes || bytes->size() != sizeof(RawExecReport)) return std::nullopt;
    RawExecReport report;
    std::memcpy(&report, bytes->data(), sizeof report);
    return report;
}

}  // namespace

std::string TailArea(const std::string& text) {
    std::string area(1, static_cast<char>(text.size()));
    area += text;
    if (text.size() < kTailAreaText) area += '\r';
    return area;
}

void ExpectRawExecOutcomes(const std::string& folder, const std::vector<RawExecCase>& cases,
                           const DosRunner& run) {
    std::vector<std::string> commands;
    for (const RawExecCase& c : cases) {
        const std::string files = folder + "/" + c.run;
        WriteFileBytes(files + ".TAI", TailArea(c.tail));
        const std::string name = c.run;
        commands.push_back(std::string(kRawExec) + " " + name + ".TAI " + name + ".ERR " + name + ".REP " +
                           c.program + ">" + name + ".OUT");
    }
    ASSERT_TRUE(run(folder, commands)) << "the DOS machine did not end within its time limit";
    for (const RawExecCase& c : cases) {
        SCOPED_TRACE(std::string(c.run) + ": " + c.program);
        const std::string files = folder + "/" + c.run;
        const std::optional<RawExecReport> report = ReadReport(files + ".REP");
        ASSERT_TRUE(report) << "RAWEXEC wrote no report";
        EXPECT_EQ(report->execError, 0);
        EXPECT_EQ(report->endedThroughDos, 1);
        EXPECT_EQ(report->returnCode, c.exitCode) << "a normal end (AH 0) with the exit code";
        EXPECT_EQ(ReadFileBytes(files + ".OUT"), c.output);
        EXPECT_EQ(ReadFileBytes(files + ".ERR"), c.errors);
    }
}
