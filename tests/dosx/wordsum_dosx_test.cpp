// WORDSUM.EXE on DOSBox-X's 386 against the host wordsum: the same sums, and a missing name's line on
// standard error (the screen) with exit code 1, what it printed before kept.
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/dos/dos_fixtures.h"
#include "tests/dosx/dosboxx_run.h"

namespace fs = std::filesystem;

namespace {

// Puts the DOS program and the host wordsum to the same files and compares what they print, how
// they end and what the screen shows. Both tests skip where DOSBox-X cannot run, and both go
// through the 386 runner.
constexpr char kFailed[] = "FAILED";
const std::string kMissingLine = "wordsum: NOPE.BIN: file not found";

TEST(WordsumDosboxX, PrintsTheHostSumsInEitherOrder) {
    if (std::string why; !DosboxXAvailable(why)) GTEST_SKIP() << "DOSBox-X tests skipped: " << why;
    ExpectWordsumSumsOfTheHost(RunOnDosboxX386);
}

TEST(WordsumDosboxX, NamesAMissingFileOnStandardErrorAndFails) {
    if (std::string why; !DosboxXAvailable(why)) GTEST_SKIP() << "DOSBox-X tests skipped: " << why;
    TempFolder folder;
    WriteFileBytes(folder / "ODD.BIN", CyclingBytes(7, 1));
    // The good name stands first, so that a sum is already out when the missing one fails; the
    // dump comes last, with the message still on the screen.
    ASSERT_TRUE(RunOnDosboxX386(folder.path(), {Redirected(kDosWordsum, "ODD.BIN NOPE.BIN", "MISSING.TXT"),
                                                MarkNonZeroExit(kFailed), kScreenDump}))
        << "DOSBox-X did not end within its time limit";
    const ProgramRun host = RunProgram(AUTHEN_WORDSUM, {"ODD.BIN", "NOPE.BIN"}, folder.path());
    EXPECT_EQ(host.exitCode, 1);
    EXPECT_EQ(ReadFileBytes(folder / "MISSING.TXT"), WithCrLf(host.output));
    EXPECT_TRUE(NonZeroExitMarked(folder.path(), kFailed));
    const std::optional<DosScreen> screen = ReadScreenDump(folder / "SCREEN.DMP");
    ASSERT_TRUE(screen) << "no screen dump";
    // The message has no fixed row, so it is looked for just above the cursor, which needs a
    // cursor row of at least 1.
    ASSERT_GE(screen->cursorRow, 1);
    EXPECT_EQ(screen->Text(screen->cursorRow - 1), kMissingLine);
}

}  // namespace
