// The DOS checker when 314.159 cannot be written: the full fatal error report, the key prompt only
// when standard input and output are both the console, and an old 314.159 left as it was.
#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/dos/dos_fixtures.h"
#include "tests/program_run.h"
#include "tests/report_place.h"

namespace fs = std::filesystem;

namespace {

// DOS's answer to an open for writing, over a directory or a read-only file, is "access denied"
// (code 5), which is none of the codes with a message of their own.
const std::string kAccessErrorLine = "Path/File access error in module AUTHEN   at address ";

std::string ListingLines() {
    std::string lines;
    for (int j = 1; j <= 5; ++j) lines += SupportName(j) + "... Authenticated\r\n";
    return lines;
}

const std::string kListingThenReport = ListingLines() + "\r\n" + kAccessErrorLine + kPlaceMask + "\r\n";

TEST(CheckerFatalReport, DirectoryNamedLikeTheResultFileWithRedirectedInputGivesTheReportWithoutPrompt) {
    TempFolder folder;
    CopyFolderFiles(AUTHEN_DEMO_RELEASE_DIR, folder.path());
    fs::create_directory(folder / "314.159");
    TempFolder hostFolder;
    CopyFolderFiles(folder.path(), hostFolder.path());
    fs::create_directory(hostFolder / "314.159");

    // NUL is a character device but not the console: no key prompt, whether standard output is
    // redirected too or is the screen.
    ASSERT_TRUE(RunInDosbox(folder.path(), {std::string(kDosChecker) + " L<NUL>OUT.TXT",
                                            std::string(kDosChecker) + " L<NUL", kScreenDump}))
        << "the checker waited for a key";
    const std::string output = ReadFileBytes(folder / "OUT.TXT").value_or("");
    EXPECT_EQ(WithPlacesMasked(output), kListingThenReport);
    EXPECT_EQ(WithPlacesMasked(output),
              WithPlacesMasked(RunProgram(AUTHEN_DEMO_CHECKER, {"L"}, hostFolder.path()).output));
    EXPECT_TRUE(fs::is_directory(folder / "314.159"));

    const std::optional<DosScreen> screen = ReadScreenDump(folder / "SCREEN.DMP");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->Text(5), "");
    EXPECT_EQ(WithPlacesMasked(screen->Text(6)), kAccessErrorLine + kPlaceMask);
    for (int row = 7; row < screen->rows; ++row) EXPECT_EQ(screen->Text(row), "") << "row " << row;
    EXPECT_EQ(screen->cursorRow, 7);
    EXPECT_EQ(screen->cursorColumn, 0);
}

TEST(CheckerFatalReport, DirectoryNamedLikeTheResultFileOnTheConsoleWaitsForAKey) {
    TempFolder folder;
    CopyFolderFiles(AUTHEN_DEMO_RELEASE_DIR, folder.path());
    fs::create_directory(folder / "314.159");

    ASSERT_TRUE(RunInDosbox(folder.path(), {kPutKey, std::string(kDosChecker) + " L", kScreenDump}))
        << "the key prompt did not take the key";
    const std::optional<DosScreen> screen = ReadScreenDump(folder / "SCREEN.DMP");
    ASSERT_TRUE(screen);
    for (int j = 1; j <= 5; ++j) EXPECT_EQ(screen->Text(j - 1), SupportName(j) + " ... Authenticated");
    EXPECT_EQ(screen->Text(5), "");
    EXPECT_EQ(WithPlacesMasked(screen->Text(6)), kAccessErrorLine + kPlaceMask);
    EXPECT_EQ(screen->Text(7), "");
    EXPECT_EQ(screen->Text(8), "Hit any key to return to system");
    EXPECT_EQ(screen->cursorRow, 9);
    EXPECT_EQ(screen->cursorColumn, 0);
    // PUTKEY's key and its one refill are both gone only when the prompt emptied the type-ahead
    // buffer and then read a key.
    EXPECT_EQ(screen->keysWaiting, 0);
}

TEST(CheckerFatalReport, ReadOnlyResultFileKeepsItsContentForAnUnprivilegedUser) {
    std::string why;
    if (!CanRunUnprivileged(why)) GTEST_SKIP() << why;
    TempFolder folder;
    TempFolder output;
    CopyFolderFiles(AUTHEN_DEMO_RELEASE_DIR, folder.path());
    WriteFileBytes(folder / "314.159", kZero);
    chmod((folder / "314.159").c_str(), 0444);

    // DOSBox deletes a read-only file when its folder is writable, where DOS refuses: the folder is
    // read-only too, and the output goes to drive D:.
    DosboxOptions options;
    options.unprivileged = true;
    options.readOnlyDriveC = true;
    options.driveD = output.path();
    ASSERT_TRUE(RunInDosbox(folder.path(), {std::string(kDosChecker) + " L<NUL>D:\\OUT.TXT"}, options));
    EXPECT_EQ(WithPlacesMasked(ReadFileBytes(output / "OUT.TXT").value_or("")), kListingThenReport);
    EXPECT_EQ(ReadFileBytes(folder / "314.159"), kZero);
}

}  // namespace
