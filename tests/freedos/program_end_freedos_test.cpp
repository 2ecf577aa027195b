// The DOS programs' ends on FreeDOS as a parent of ours sees them through EXEC: each end of the
// checker leaves the machine as it found it; and Ctrl-C or Ctrl-Break pressed during a run, which the
// kernel acts on at its next call once checking is on again, lets the run go on to its end, and the
// parent sees a normal end with the program's own exit code, with checking on and off.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "platform/configuration.h"
#include "tests/dos/exec_snapshot.h"
#include "tests/dos/program_end_cases.h"
#include "tests/freedos/freedos_run.h"

namespace fs = std::filesystem;

namespace {

TEST(CheckerProgramEndFreeDos, EveryEndStartedThroughExecLeavesVectorsBreakCheckingAndMemoryAsItFoundThem) {
    SKIP_WITHOUT_FREEDOS();
    ExpectEveryEndThroughExecLeavesTheMachineAsFound(RunOnFreeDos, "A:\\EXECSNAP", "A:\\AUTHEN.EXE");
}

constexpr std::size_t kLargeFile = 1024 * 1024;

// A run over the five large files: the DOS checker in listing mode, or WORDSUM.EXE checking them
// against sums they do not match, which ends with errorlevel 1.
struct Program {
    const char* command;    // as EXECSNAP starts it
    const char* firstLine;  // on the screen once the first file is done
    const char* lastLine;   // on the screen once the last is
    std::uint16_t returnCode;
};

constexpr Program kChecker{"A:\\AUTHEN.EXE L", "PELLIX.EXE ... Checksum failed.",
                           "TOUR2.BAS ... Checksum failed.", 0x0000};
constexpr Program kWordsumCheck{"A:\\WORDSUM.EXE -c ZERO.SUM", "PELLIX.EXE: FAILED", "TOUR2.BAS: FAILED",
                                0x0001};

struct BreakCase {
    const char* name;
    Program program;
    const char* key;  // as QEMU's sendkey names it
    bool breakCheckingOn;
};

void PrintTo(const BreakCase& param, std::ostream* out) { *out << param.name; }

bool ShowsLine(const DosScreen& screen, const std::string& line) {
    for (int row = 0; row < screen.rows; ++row) {
        if (screen.Text(row) == line) return true;
    }
    return false;
}

class BreakFreeDos : public testing::TestWithParam<BreakCase> {};

TEST_P(BreakFreeDos, BreakDuringTheRunLeavesANormalEndWithItsExitCode) {
    SKIP_WITHOUT_FREEDOS();
    const BreakCase& entry = GetParam();
    TempFolder folder;
    // Five files of 1 MiB: the run takes long enough for a key to come in the middle of it.
    std::string sums;
    for (int j = 1; j <= 5; ++j) {
        WriteFileBytes(folder / SupportName(j), CyclingBytes(kLargeFile, 11 * j));
        sums += "0  " + SupportName(j) + "\r\n";
    }
    WriteFileBytes(folder / "ZERO.SUM", sums);

    bool keyDuringRun = false;
    FreeDosOptions options;
    options.script = [&](QemuMonitor& machine) {
        if (!machine.WaitForText(entry.program.firstLine, 30)) return false;
        if (!machine.Send(std::string("sendkey ") + entry.key)) return false;
        const std::optional<DosScreen> screen = machine.Screen();
        keyDuringRun = screen && !ShowsLine(*screen, entry.program.lastLine);
        // With checking off the break stays in the type-ahead, and the shell meets it after the
        // report: it asks whether to end the batch, which goes on.
        if (!entry.breakCheckingOn && machine.WaitForText("Terminate batch", 10)) machine.Send("sendkey n");
        return true;
    };
    const std::string execSnap = std::string("A:\\EXECSNAP ") + (entry.breakCheckingOn ? "1" : "0") +
                                 " SNAP.BIN " + entry.program.command;
    ASSERT_TRUE(RunInFreeDos(folder.path(), {"cls", execSnap, "A:\\SCRDUMP"}, options));
    EXPECT_TRUE(keyDuringRun) << "the key came after the last file";

    const std::optional<std::string> bytes = ReadFileBytes(folder / "SNAP.BIN");
    ASSERT_TRUE(bytes && bytes->size() == sizeof(ExecReport)) << "EXECSNAP wrote no report";
    ExecReport report;
    std::memcpy(&report, bytes->data(), sizeof(report));
    ASSERT_EQ(report.execError, 0);
    EXPECT_EQ(report.returnCode, entry.program.returnCode) << "AH: how the program ended, AL: its exit code";
    EXPECT_EQ(int{report.after.breakChecking}, entry.breakCheckingOn ? 1 : 0);

    const std::optional<DosScreen> screen = ReadScreenDump(folder / "SCREEN.DMP");
    ASSERT_TRUE(screen);
    EXPECT_TRUE(ShowsLine(*screen, entry.program.lastLine)) << "the run did not reach the last file";
    EXPECT_FALSE(fs::exists(folder / "314.159"));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, BreakFreeDos,
    testing::Values(BreakCase{"CheckerCtrlCWithCheckingOn", kChecker, "ctrl-c", true},
                    BreakCase{"CheckerCtrlCWithCheckingOff", kChecker, "ctrl-c", false},
                    BreakCase{"CheckerCtrlBreakWithCheckingOn", kChecker, "ctrl-pause", true},
                    BreakCase{"CheckerCtrlBreakWithCheckingOff", kChecker, "ctrl-pause", false},
                    BreakCase{"WordsumCtrlCWithCheckingOn", kWordsumCheck, "ctrl-c", true},
                    BreakCase{"WordsumCtrlBreakWithCheckingOn", kWordsumCheck, "ctrl-pause", true},
                    BreakCase{"WordsumCtrlBreakWithCheckingOff", kWordsumCheck, "ctrl-pause", false}),
    [](const testing::TestParamInfo<BreakCase>& param) { return std::string(param.param.name); });

// Ctrl-Break pressed in the key prompt's pause after the fatal report (then Enter, where the prompt
// still waits): the break that DOS acts on at the end meets the program's own handler too.
TEST(BreakFreeDosAtKeyPrompt, CtrlBreakInThePromptsPauseLeavesANormalEndWithExitCodeZero) {
    SKIP_WITHOUT_FREEDOS();
    TempFolder folder;
    CopyRelease(AUTHEN_DEMO_RELEASE_DIR, folder.path());
    fs::create_directory(folder / "314.159");
    FreeDosOptions options;
    options.script = [](QemuMonitor& machine) {
        if (!machine.WaitForText("Hit any key to return to system", 30)) return false;
        if (!machine.Send("sendkey ctrl-pause")) return false;
        // The break itself may answer the prompt (it leaves a key in the BIOS buffer); then the
        // machine is gone before Enter.
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * AUTHEN_KEY_PROMPT_PAUSE_MS));
        machine.Send("sendkey ret");
        return true;
    };
    ASSERT_TRUE(RunInFreeDos(folder.path(), {"A:\\EXECSNAP 1 SNAP.BIN A:\\AUTHEN.EXE L"}, options));
    const std::optional<std::string> bytes = ReadFileBytes(folder / "SNAP.BIN");
    ASSERT_TRUE(bytes && bytes->size() == sizeof(ExecReport)) << "EXECSNAP wrote no report";
    ExecReport report;
    std::memcpy(&report, bytes->data(), sizeof(report));
    ASSERT_EQ(report.execError, 0);
    EXPECT_EQ(report.returnCode, 0x0000) << "AH: how the program ended, AL: its exit code";
}

}  // namespace
