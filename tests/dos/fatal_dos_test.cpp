// The DOS checker when 314.159 cannot be written: the full fatal error report, the key prompt only
// when standard input and output are both the console, an old 314.159 left as it was, and the words
// for a CD-ROM drive.
#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/dos/dos_fixtures.h"
#include "tests/dos/dosbox_run.h"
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

// A CD-ROM drive refuses every write: "Permission denied", whether 314.159 is there (its open for
// writing is refused with "access denied") or not (DOSBox refuses the create with "file not found").
// MSCDEX is asked from DOS 3.10 on; under an earlier DOS, or where no MSCDEX answers, the refusal
// reads as anywhere else, a full directory or a file that may not be written.
TEST(CheckerFatalReport, OnACdRomDriveAWriteIsPermissionDeniedFromDos310On) {
    // Two discs, on drives H: and I:, taken in turn; a disc takes no writes, so each case finds it as
    // the one before left it.
    const std::string discs[] = {"H:", "I:"};
    const bool earlierOn[] = {false, true};  // a 314.159 on the disc
    const struct {
        const char* what;
        const char* version;  // as "ver set" takes it
        int disc;
        bool withoutMscdex;  // from this case on, NOMSCDEX answers for MSCDEX
        const char* message;
    } cases[] = {
        {"DOS 5.00, no earlier file", "5 0", 0, false, "Permission denied"},
        {"DOS 5.00, an earlier file", "5 0", 1, false, "Permission denied"},
        {"DOS 3.10, no earlier file", "3 10", 0, false, "Permission denied"},
        {"DOS 3.09, no earlier file", "3 9", 0, false, "Too many files"},
        {"DOS 3.09, an earlier file", "3 9", 1, false, "Path/File access error"},
        {"DOS 5.00 without MSCDEX, no earlier file", "5 0", 0, true, "Too many files"},
        {"DOS 5.00 without MSCDEX, an earlier file", "5 0", 1, true, "Path/File access error"},
    };
    TempFolder top;
    DosboxOptions options;
    for (std::size_t d = 0; d < std::size(discs); ++d) {
        const std::string disc = top / ("DISC" + std::to_string(d));
        fs::create_directory(disc);
        CopyFolderFiles(AUTHEN_DEMO_RELEASE_DIR, disc);
        if (earlierOn[d]) WriteFileBytes(disc + "/314.159", kZero);
        options.cdRoms.push_back(disc);
    }
    std::vector<std::string> commands;
    bool mscdexGone = false;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].withoutMscdex && !mscdexGone) commands.push_back(kNoMscdex);
        mscdexGone = cases[i].withoutMscdex;
        commands.insert(commands.end(),
                        {std::string("ver set ") + cases[i].version, discs[cases[i].disc],
                         std::string(kDosChecker) + " L<NUL>C:\\OUT" + std::to_string(i) + ".TXT", "C:"});
    }
    ASSERT_TRUE(RunInDosbox(top.path(), commands, options)) << "DOSBox did not end within its time limit";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const std::string output =
            ReadFileBytes(top / ("OUT" + std::to_string(i) + ".TXT")).value_or("<none>");
        EXPECT_EQ(WithPlacesMasked(output), AuthenticatedLines() + FullReportMasked(cases[i].message));
    }
    for (std::size_t d = 0; d < std::size(discs); ++d) {
        EXPECT_EQ(ReadFileBytes(top / ("DISC" + std::to_string(d)) + "/314.159"),
                  earlierOn[d] ? std::optional<std::string>(kZero) : std::nullopt)
            << "disc " << d;
    }
}

}  // namespace
