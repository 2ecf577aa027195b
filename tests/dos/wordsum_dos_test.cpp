// WORDSUM.EXE in DOSBox against the host wordsum: the same sums over files around the 1024-byte
// piece, taken in two orders (the files share one read buffer, so a sum can depend on those before).
#include <gtest/gtest.h>

#include "tests/dos/dos_fixtures.h"

namespace {

TEST(WordsumDos, PrintsTheHostSumsInEitherOrder) { ExpectWordsumSumsOfTheHost(); }

// A name that cannot be opened ends the run there with exit code 1, as does a tail without names;
// the sums before it are already out. The reason goes to standard error, which DOS cannot redirect.
TEST(WordsumDos, EndsWithExitCodeOneAtAFileItCannotOpenOrWithoutNames) {
    TempFolder folder;
    WriteFileBytes(folder / "ODD.BIN", CyclingBytes(7, 3));
    const struct Run {
        const char* tail;
        const char* output;
        const char* failed;  // a file that receives "1" on exit code 1 or more
    } runs[] = {
        {"ODD.BIN", "ALL.TXT", "ALLFAIL.TXT"},
        {"ODD.BIN ABSENT.BIN ODD.BIN", "STOP.TXT", "STOPFAIL.TXT"},
        {"", "NONE.TXT", "NONEFAIL.TXT"},
    };
    std::vector<std::string> commands;
    for (const Run& run : runs) {
        commands.push_back(Redirected(kDosWordsum, run.tail, run.output));
        // Exit code 0 leaves the file missing or empty.
        commands.push_back(std::string("IF ERRORLEVEL 1 ECHO 1 > ") + run.failed);
    }
    ASSERT_TRUE(RunInDosbox(folder.path(), commands)) << "DOSBox did not end within its time limit";
    const ProgramRun host = RunProgram(AUTHEN_WORDSUM, {"ODD.BIN"}, folder.path());
    ASSERT_EQ(host.exitCode, 0);
    EXPECT_EQ(ReadFileBytes(folder / "ALL.TXT"), WithCrLf(host.output));
    EXPECT_EQ(ReadFileBytes(folder / "ALLFAIL.TXT").value_or(""), "");
    EXPECT_EQ(ReadFileBytes(folder / "STOP.TXT"), WithCrLf(host.output));
    EXPECT_EQ(ReadFileBytes(folder / "STOPFAIL.TXT"), "1\r\n");
    EXPECT_EQ(ReadFileBytes(folder / "NONE.TXT"), "");
    EXPECT_EQ(ReadFileBytes(folder / "NONEFAIL.TXT"), "1\r\n");
}

}  // namespace
