// WORDSUM.EXE on FreeDOS against the host wordsum: the sums, and -c with its lines and errorlevels.
#include <gtest/gtest.h>

#include "tests/freedos/freedos_run.h"

namespace {

TEST(WordsumFreeDos, PrintsTheHostSumsInEitherOrder) {
    SKIP_WITHOUT_FREEDOS();
    ExpectWordsumSumsOfTheHost(RunOnFreeDos, kFreeDosWordsum);
}

TEST(WordsumFreeDos, ChecksSumsFilesWithTheHostsLinesAndErrorlevels) {
    SKIP_WITHOUT_FREEDOS();
    TempFolder folder;
    WriteFileBytes(folder / "FOUR", "ABCD");
    WriteFileBytes(folder / "ONE", "\x05");
    // FOUR's sum is its little-endian words added: 4241h + 4443h = 8684h = 34436. ONE's 16901 is
    // 4205h, its single 05h below the 42h that was FOUR's second byte, so ONE has to be checked
    // after FOUR.
    const struct Case {
        const char* what;
        const char* sums;
        int exitCode;
    } cases[] = {
        {"every file OK", "34436  FOUR\r\n16901  ONE\r\n", 0},
        {"one OK, one FAILED", "34436  FOUR\r\n1  ONE\r\n", 1},
        {"a file that cannot be opened", "34436  FOUR\r\n0  GONE\r\n", 1},
    };
    // The cases share one boot, so every CHECKn.SUM must be in the folder before RunOnFreeDos puts
    // it on the drive.
    std::vector<std::string> commands;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string n = std::to_string(i);
        WriteFileBytes(folder / ("CHECK" + n + ".SUM"), cases[i].sums);
        commands.push_back(Redirected(kFreeDosWordsum, "-c CHECK" + n + ".SUM", "OUT" + n + ".TXT"));
        // The mark has to follow its own run directly, while the errorlevel is still that run's.
        commands.push_back(MarkNonZeroExit("FAIL" + n));
    }
    ASSERT_TRUE(RunOnFreeDos(folder.path(), commands));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const std::string n = std::to_string(i);
        const ProgramRun host = RunProgram(AUTHEN_WORDSUM, {"-c", "CHECK" + n + ".SUM"}, folder.path());
        EXPECT_EQ(host.exitCode, cases[i].exitCode);
        EXPECT_EQ(ReadFileBytes(folder / ("OUT" + n + ".TXT")), WithCrLf(host.output));
        // The mark tells only zero from non-zero; the exact code 1 is checked on the host run.
        EXPECT_EQ(NonZeroExitMarked(folder.path(), "FAIL" + n), cases[i].exitCode == 1);
    }
}

}  // namespace
