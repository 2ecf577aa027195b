// RAWEXEC's batch lines, tail files and reports.
#include "tests/dos/raw_exec.h"

#include <cstring>

#include "tests/program_run.h"

namespace {

constexpr std::size_t kTailAreaText = 127;

}  // namespace

std::string TailArea(const std::string& text) {
    std::string area(1, static_cast<char>(text.size()));
    area += text;
    if (text.size() < kTailAreaText) area += '\r';
    return area;
}

std::string RawExecLine(const std::string& folder, const std::string& run, const std::string& program,
                        const std::string& tailArea) {
    WriteFileBytes(folder + "/" + run + ".TAI", tailArea);
    return std::string(kRawExec) + " " + run + ".TAI " + run + ".ERR " + run + ".REP " + program;
}

std::optional<std::string> RawExecErrors(const std::string& folder, const std::string& run) {
    return ReadFileBytes(folder + "/" + run + ".ERR");
}

std::optional<RawExecReport> ReadRawExecReport(const std::string& folder, const std::string& run) {
    const std::optional<std::string> bytes = ReadFileBytes(folder + "/" + run + ".REP");
    if (!bytes || bytes->size() != sizeof(RawExecReport)) return std::nullopt;
    RawExecReport report;
    std::memcpy(&report, bytes->data(), sizeof report);
    return report;
}
