// The DOS programs' ends on FreeDOS as a parent of ours sees them through EXEC: each end of the
// checker leaves the machine as it found it; and Ctrl-C or Ctrl-Break pressed during a run over large
// files, which the kernel acts on at its next call once checking is on again, and at output to the
// console through DOS even with checking off, lets the run go on to whichever end it reaches, and
// the parent sees a normal end with the program's own exit code, with checking on and off.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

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
constexpr char kKeyPrompt[] = "Hit any key to return to system";

// What 314.159 is before and after the run.
enum class ResultFile {
    None,            // none before, none after
    Zero,            // none before, the launch-mode verdict after
    BlockingFolder,  // a folder, before and after
};

// An end reached after reading large files: one of the DOS checker's, with every file damaged (and
// the last one missing, for the missing-file end), or WORDSUM.EXE checking them against sums they do
// not match, which ends with errorlevel 1.
struct End {
    const char* name;
    const char* command;  // as EXECSNAP starts it, with the batch line's redirection
    // On the screen once the first file is done; nullptr: launch mode shows nothing while it reads, so
    // the key goes in once the run's screen clear has blanked the screen.
    const char* keyAfter;
    const char* lastText;  // on the screen once the end is reached
    int missingFile;       // 1 to 5, or 0 for none
    ResultFile result;
    bool keyPrompt;  // the fatal report's, answered with Enter
    std::uint16_t returnCode;
};

constexpr char kReport[] = "Path/File access error in module AUTHEN   at address ";
constexpr char kNoticeLine16[] = "Please obtain a fresh copy of PELLIX.";

constexpr End kEnds[] = {
    {"Listing", "A:\\AUTHEN.EXE L", "PELLIX.EXE ... Checksum failed.", "TOUR2.BAS ... Checksum failed.", 0,
     ResultFile::None, false, 0x0000},
    {"Notice", "A:\\AUTHEN.EXE", nullptr, kNoticeLine16, 0, ResultFile::Zero, false, 0x0000},
    {"MissingFile", "A:\\AUTHEN.EXE L", "PELLIX.EXE ... Checksum failed.", "Try a fresh copy of Tavrel.", 5,
     ResultFile::None, false, 0x0000},
    {"FatalReport", "A:\\AUTHEN.EXE", nullptr, kReport, 0, ResultFile::BlockingFolder, true, 0x0000},
    // Standard input not the console: the report ends without the key prompt.
    {"FatalReportWithoutPrompt", "A:\\AUTHEN.EXE <NUL", nullptr, kReport, 0, ResultFile::BlockingFolder,
     false, 0x0000},
    {"Wordsum", "A:\\WORDSUM.EXE -c ZERO.SUM", "PELLIX.EXE: FAILED", "TOUR2.BAS: FAILED", 0, ResultFile::None,
     false, 0x0001},
};

struct BreakCase {
    End end;
    const char* keyName;  // for the case's name
    const char* key;      // as QEMU's sendkey names it
    bool breakCheckingOn;
};

std::string CaseName(const BreakCase& param) {
    return std::string(param.end.name) + param.keyName +
           (param.breakCheckingOn ? "WithCheckingOn" : "WithCheckingOff");
}

void PrintTo(const BreakCase& param, std::ostream* out) { *out << CaseName(param); }

// Every end with either key, checking on and off.
std::vector<BreakCase> BreakCases() {
    std::vector<BreakCase> cases;
    for (const End& end : kEnds) {
        for (const bool on : {true, false}) {
            cases.push_back({end, "CtrlC", "ctrl-c", on});
            cases.push_back({end, "CtrlBreak", "ctrl-pause", on});
        }
    }
    return cases;
}

bool Blank(const DosScreen& screen) {
    for (int row = 0; row < screen.rows; ++row) {
        if (!screen.Text(row).empty()) return false;
    }
    return true;
}

class BreakFreeDos : public testing::TestWithParam<BreakCase> {};

TEST_P(BreakFreeDos, BreakDuringTheRunLeavesANormalEndWithItsExitCode) {
    SKIP_WITHOUT_FREEDOS();
    const BreakCase& entry = GetParam();
    const End& end = entry.end;
    TempFolder folder;
    // Files of 1 MiB: the run takes long enough for a key to come in the middle of it.
    std::string sums;
    for (int j = 1; j <= 5; ++j) {
        if (j != end.missingFile) WriteFileBytes(folder / SupportName(j), CyclingBytes(kLargeFile, 11 * j));
        sums += "0  " + SupportName(j) + "\r\n";
    }
    WriteFileBytes(folder / "ZERO.SUM", sums);
    if (end.result == ResultFile::BlockingFolder) fs::create_directory(folder / "314.159");

    bool keyDuringRun = false;
    FreeDosOptions options;
    options.script = [&](QemuMonitor& machine) {
        const bool reading =
            end.keyAfter ? machine.WaitForText(end.keyAfter, 30) : machine.WaitForScreen(Blank, 30);
        if (!reading || !machine.Send(std::string("sendkey ") + entry.key)) return false;
        const std::optional<DosScreen> screen = machine.Screen();
        keyDuringRun = screen && !screen->Shows(end.lastText);
        // The prompt throws away the keys typed in its pause, so Enter comes after it. A run that
        // never prompts (one the break ended) is left to the checks below.
        if (end.keyPrompt && machine.WaitForText(kKeyPrompt, 30)) {
            if (!machine.WaitOutKeyPromptPause() || !machine.Send("sendkey ret")) return false;
        }
        // With checking off the break stays in the type-ahead, and the shell meets it after the
        // report: it asks whether to end the batch, which goes on.
        if (!entry.breakCheckingOn && machine.WaitForText("Terminate batch", 10)) machine.Send("sendkey n");
        return true;
    };
    const std::string execSnap =
        std::string("A:\\EXECSNAP ") + (entry.breakCheckingOn ? "1" : "0") + " SNAP.BIN " + end.command;
    // The line keeps the screen from being blank before the run clears it.
    ASSERT_TRUE(RunInFreeDos(folder.path(), {"echo Checking", execSnap, "A:\\SCRDUMP"}, options));
    EXPECT_TRUE(keyDuringRun) << "the key came after the run's reading";

    const std::optional<std::string> bytes = ReadFileBytes(folder / "SNAP.BIN");
    ASSERT_TRUE(bytes && bytes->size() == sizeof(ExecReport)) << "EXECSNAP wrote no report";
    ExecReport report;
    std::memcpy(&report, bytes->data(), sizeof(report));
    ASSERT_EQ(report.execError, 0);
    EXPECT_EQ(report.returnCode, end.returnCode) << "AH: how the program ended, AL: its exit code";
    EXPECT_EQ(int{report.after.breakChecking}, entry.breakCheckingOn ? 1 : 0);

    const std::optional<DosScreen> screen = ReadScreenDump(folder / "SCREEN.DMP");
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->Shows(end.lastText)) << "the run did not reach its end";
    EXPECT_EQ(screen->Shows(kKeyPrompt), end.keyPrompt);
    switch (end.result) {
    case ResultFile::None: EXPECT_FALSE(fs::exists(folder / "314.159")); break;
    case ResultFile::Zero: EXPECT_EQ(ReadFileBytes(folder / "314.159"), kZero); break;
    case ResultFile::BlockingFolder: EXPECT_TRUE(fs::is_directory(folder / "314.159")); break;
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, BreakFreeDos, testing::ValuesIn(BreakCases()),
                         [](const testing::TestParamInfo<BreakCase>& param) {
                             return CaseName(param.param);
                         });

// A break key at the key prompt after the fatal report, with checking on and off in the parent: the
// prompt reads its key without DOS's break check, so Ctrl-C answers it as any key does and the run
// ends with no other key; Ctrl-Break pressed in the prompt's pause (then Enter, where the prompt still
// waits) is acted on by DOS at the end, where it meets the program's own handler too. Either way the
// parent sees a normal end with exit code 0.
struct PromptKeyCase {
    const char* name;
    const char* key;  // as QEMU's sendkey names it
    bool inThePause;  // else once the pause is over, when the prompt waits for its key
    bool thenEnter;
    bool breakCheckingOn;
};

void PrintTo(const PromptKeyCase& param, std::ostream* out) { *out << param.name; }

class BreakFreeDosAtKeyPrompt : public testing::TestWithParam<PromptKeyCase> {};

TEST_P(BreakFreeDosAtKeyPrompt, LeavesANormalEndWithExitCodeZero) {
    SKIP_WITHOUT_FREEDOS();
    const PromptKeyCase& entry = GetParam();
    TempFolder folder;
    CopyRelease(AUTHEN_DEMO_RELEASE_DIR, folder.path());
    fs::create_directory(folder / "314.159");
    FreeDosOptions options;
    options.script = [&](QemuMonitor& machine) {
        if (!machine.WaitForText(kKeyPrompt, 30)) return false;
        const auto pause = std::chrono::milliseconds(2 * AUTHEN_KEY_PROMPT_PAUSE_MS);
        if (!entry.inThePause && !machine.WaitOutKeyPromptPause()) return false;
        if (!machine.Send(std::string("sendkey ") + entry.key)) return false;
        if (entry.thenEnter) {
            // The break itself may answer the prompt (it leaves a key in the BIOS buffer); then the
            // machine is gone before Enter.
            std::this_thread::sleep_for(pause);
            machine.Send("sendkey ret");
        }
        return true;
    };
    // A prompt that a key did not answer keeps the batch from its end, until the run's time limit.
    const std::string execSnap =
        std::string("A:\\EXECSNAP ") + (entry.breakCheckingOn ? "1" : "0") + " SNAP.BIN A:\\AUTHEN.EXE L";
    ASSERT_TRUE(RunInFreeDos(folder.path(), {execSnap}, options));
    const std::optional<std::string> bytes = ReadFileBytes(folder / "SNAP.BIN");
    ASSERT_TRUE(bytes && bytes->size() == sizeof(ExecReport)) << "EXECSNAP wrote no report";
    ExecReport report;
    std::memcpy(&report, bytes->data(), sizeof(report));
    ASSERT_EQ(report.execError, 0);
    EXPECT_EQ(report.returnCode, 0x0000) << "AH: how the program ended, AL: its exit code";
    EXPECT_EQ(int{report.after.breakChecking}, entry.breakCheckingOn ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, BreakFreeDosAtKeyPrompt,
    testing::Values(PromptKeyCase{"CtrlBreakInThePromptsPause", "ctrl-pause", true, true, true},
                    PromptKeyCase{"CtrlCAnswersThePromptWithCheckingOn", "ctrl-c", false, false, true},
                    PromptKeyCase{"CtrlCAnswersThePromptWithCheckingOff", "ctrl-c", false, false, false}),
    [](const testing::TestParamInfo<PromptKeyCase>& param) { return std::string(param.param.name); });

}  // namespace
