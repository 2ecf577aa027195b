// Both DOS programs on processors before the 386 in DOSBox-X: at once the checker's short report
// "Requires a 386 or later" with exit code 0 and no result file, WORDSUM.EXE's line on standard
// error with exit code 1, VERDICT.EXE's with errorlevel 0 ("not verified") beside an intact verdict;
// on a 386 all run as usual. Under DOS 1 they end silently, the processor unasked.
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/dos/dos_fixtures.h"
#include "tests/dos/raw_exec.h"
#include "tests/dosx/dosboxx_run.h"

namespace fs = std::filesystem;

namespace {

const std::string kCheckerReport = "\r\nRequires a 386 or later\r\n";
const std::string kWordsumLine = "wordsum: Requires a 386 or later";
const std::string kVerdictLine = "VERDICT: Requires a 386 or later";
constexpr char kDosVerdict[] = "E:\\VERDICT";
// Folders that mark a nonzero exit code: a redirection would create its file whatever the condition.
constexpr char kCheckerFailed[] = "AUTHFAIL";
constexpr char kWordsumFailed[] = "SUMFAIL";
// VERDICT.EXE runs first, in a folder of its own that holds an intact verdict.
constexpr char kVerdictFolder[] = "V";

struct ProcessorCase {
    const char* cpuType;
    const char* dosVersion;  // for "ver set", or empty for DOSBox-X's own
    enum { kBefore386, k386, kDos1 } expected;
};

void PrintTo(const ProcessorCase& c, std::ostream* out) { *out << c.cpuType << " DOS " << c.dosVersion; }

class ProcessorCheck : public testing::TestWithParam<ProcessorCase> {};

// The release in a folder; each program redirected, then again on the screen, whose dump SCRDMP86
// takes (the compiled SCRDUMP needs a 386 itself).
TEST_P(ProcessorCheck, EndsAtOnceBeforeThe386AndRunsOnIt) {
    if (std::string why; !DosboxXAvailable(why)) GTEST_SKIP() << "DOSBox-X tests skipped: " << why;
    const ProcessorCase& c = GetParam();
    TempFolder folder;
    CopyRelease(AUTHEN_DEMO_RELEASE_DIR, folder.path());
    std::vector<std::string> commands;
    if (*c.dosVersion != '\0') commands.push_back(std::string("ver set ") + c.dosVersion);
    fs::create_directory(folder / kVerdictFolder);
    WriteFileBytes(folder / (std::string(kVerdictFolder) + "/314.159"), kMinusOne);
    commands.insert(commands.end(), {std::string("cd ") + kVerdictFolder, Redirected(kDosVerdict, ""),
                                     "if errorlevel 2 md V2", "if errorlevel 1 md V1", "cd \\"});
    commands.insert(commands.end(), {Redirected(kDosChecker, "L"), MarkNonZeroExit(kCheckerFailed),
                                     Redirected(kDosWordsum, SupportName(1), "SUMS.TXT"),
                                     MarkNonZeroExit(kWordsumFailed), std::string(kDosChecker) + " L",
                                     std::string(kDosWordsum) + " " + SupportName(1), kScreenDump8086});
    TempFolder hostFolder;
    CopyFolderFiles(folder.path(), hostFolder.path());
    ASSERT_TRUE(RunInDosboxX(folder.path(), commands, c.cpuType))
        << "DOSBox-X did not end within its time limit";

    const std::optional<DosScreen> screen = ReadScreenDump(folder / "SCREEN.DMP");
    ASSERT_TRUE(screen) << "no screen dump";
    EXPECT_FALSE(NonZeroExitMarked(folder.path(), kCheckerFailed));
    const std::string verdictFolder = folder / kVerdictFolder;
    EXPECT_EQ(NonZeroExitMarked(verdictFolder, "V2"), c.expected == ProcessorCase::k386);
    EXPECT_EQ(NonZeroExitMarked(verdictFolder, "V1"), c.expected == ProcessorCase::k386);
    EXPECT_EQ(ReadFileBytes(verdictFolder + "/OUT.TXT"), "");
    switch (c.expected) {
    case ProcessorCase::kBefore386:
        EXPECT_EQ(ReadFileBytes(folder / "OUT.TXT"), kCheckerReport);
        EXPECT_EQ(ReadFileBytes(folder / "SUMS.TXT"), "");
        EXPECT_FALSE(fs::exists(folder / "314.159"));
        EXPECT_TRUE(NonZeroExitMarked(folder.path(), kWordsumFailed));
        // From the cursor up: the line of the checker on the screen, its report, the line of the
        // redirected WORDSUM, the line of VERDICT.
        ASSERT_GE(screen->cursorRow, 5);
        EXPECT_EQ(screen->cursorColumn, 0);
        EXPECT_EQ(screen->Text(screen->cursorRow), "");
        EXPECT_EQ(screen->Text(screen->cursorRow - 1), kWordsumLine);
        EXPECT_EQ(screen->Text(screen->cursorRow - 2), "Requires a 386 or later");
        EXPECT_EQ(screen->Text(screen->cursorRow - 3), "");
        EXPECT_EQ(screen->Text(screen->cursorRow - 4), kWordsumLine);
        EXPECT_EQ(screen->Text(screen->cursorRow - 5), kVerdictLine);
        break;
    case ProcessorCase::k386: {
        EXPECT_EQ(ReadFileBytes(folder / "OUT.TXT"),
                  RunHostChecker(AUTHEN_DEMO_CHECKER, "L", hostFolder.path()).output);
        EXPECT_EQ(ReadFileBytes(folder / "314.159"), kMinusOne);
        EXPECT_FALSE(NonZeroExitMarked(folder.path(), kWordsumFailed));
        const ProgramRun sums = RunProgram(AUTHEN_WORDSUM, {SupportName(1)}, hostFolder.path());
        EXPECT_EQ(ReadFileBytes(folder / "SUMS.TXT"), WithCrLf(sums.output));
        EXPECT_FALSE(screen->Shows("Requires"));
        EXPECT_FALSE(screen->Shows("wordsum:"));
        break;
    }
    case ProcessorCase::kDos1:
        EXPECT_EQ(ReadFileBytes(folder / "OUT.TXT"), "");
        EXPECT_EQ(ReadFileBytes(folder / "SUMS.TXT"), "");
        EXPECT_FALSE(fs::exists(folder / "314.159"));
        EXPECT_FALSE(NonZeroExitMarked(folder.path(), kWordsumFailed));
        EXPECT_FALSE(screen->Shows("Requires"));
        EXPECT_FALSE(screen->Shows("wordsum:"));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(DosboxX, ProcessorCheck,
                         testing::Values(ProcessorCase{kCpu8086, "", ProcessorCase::kBefore386},
                                         ProcessorCase{kCpu286, "", ProcessorCase::kBefore386},
                                         ProcessorCase{kCpu386, "", ProcessorCase::k386},
                                         ProcessorCase{kCpu8086, "1 0", ProcessorCase::kDos1},
                                         ProcessorCase{kCpu286, "2 0", ProcessorCase::kBefore386}),
                         [](const testing::TestParamInfo<ProcessorCase>& tested) {
                             return std::string("Cpu") + tested.param.cpuType +
                                    (*tested.param.dosVersion
                                         ? std::string("Dos") + tested.param.dosVersion[0]
                                         : "");
                         });

// Started by a parent that points standard error at a file, VERDICT.EXE and WORDSUM.EXE write their
// line there, not on another handle that also reaches the screen, and end through DOS: the parent's
// PSP is DOS's current one again, and DOS hands it the exit code.
TEST(ProcessorCheckDosboxX, TheLineGoesToStandardErrorAndTheEndThroughDos) {
    if (std::string why; !DosboxXAvailable(why)) GTEST_SKIP() << "DOSBox-X tests skipped: " << why;
    for (const char* cpuType : {kCpu8086, kCpu286}) {
        SCOPED_TRACE(cpuType);
        TempFolder folder;
        WriteFileBytes(folder / "314.159", kMinusOne);
        ExpectRawExecOutcomes(folder.path(),
                              {{"V", "E:\\VERDICT.EXE", " X", "", kVerdictLine + "\r\n", 0},
                               {"W", "E:\\WORDSUM.EXE", " X", "", kWordsumLine + "\r\n", 1}},
                              [cpuType](const std::string& at, const std::vector<std::string>& commands) {
                                  return RunInDosboxX(at, commands, cpuType);
                              });
    }
}

}  // namespace
