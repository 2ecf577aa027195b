// What the DOS checker leaves on the screen, read back by SCRDUMP after each run: rows, colours of
// every cell, blank cells, the cursor.
#include <gtest/gtest.h>

#include "tests/dos/dos_fixtures.h"

namespace {

// Text-mode attribute bytes: the low four bits are the foreground colour and the high bits are 0,
// so both are on a black background.
constexpr unsigned char kLightGrey = 0x07;
constexpr unsigned char kYellow = 0x0E;
constexpr int kRows = 25;

// A 00h cell and a space look the same on the screen, so either counts as blank; the colour is
// checked separately.
bool ShowsBlank(unsigned char c) { return c == 0x00 || c == ' '; }

// The release in a fresh folder, changed by `preparations`; the checker run there with `tail` (and
// any redirection after it) on a screen full of earlier text, after `before`, and the screen it left.
DosScreen ScreenAfter(const std::string& tail, const std::vector<Preparation>& preparations = {},
                      const std::string& before = "rem") {
    TempFolder folder;
    CopyRelease(AUTHEN_DEMO_RELEASE_DIR, folder.path(), preparations);
    // Every row, the last included, holds text before the checker clears the screen: TYPE leaves
    // the cursor after the last line, which has no line end.
    std::string fill;
    for (int row = 0; row < kRows; ++row)
        fill += (row == 0 ? "" : "\r\n") + std::string("Text left by an earlier program");
    WriteFileBytes(folder / "FILL.TXT", fill);
    const std::vector<std::string> commands = {
        "type FILL.TXT", before, std::string(kDosChecker) + (tail.empty() ? "" : " " + tail), kScreenDump};
    EXPECT_TRUE(RunInDosbox(folder.path(), commands)) << "DOSBox did not end within its time limit";
    const std::optional<DosScreen> screen = ReadScreenDump(folder / "SCREEN.DMP");
    if (!screen) {
        ADD_FAILURE() << "no screen dump";
        return {};
    }
    EXPECT_EQ(screen->columns, 80);
    EXPECT_EQ(screen->rows, kRows);
    return *screen;
}

// The redirected output of the host checker, split into lines.
std::vector<std::string> HostLines(const std::string& tail, const std::vector<Preparation>& preparations) {
    TempFolder folder;
    CopyRelease(AUTHEN_DEMO_RELEASE_DIR, folder.path(), preparations);
    const std::string output = RunHostChecker(AUTHEN_DEMO_CHECKER, tail, folder.path()).output;
    std::vector<std::string> lines;
    // A line end closes a line and opens none: "A\r\nB" gives "A" and "B", "A\r\n" gives only "A",
    // as start then equals the size. Blank lines in between are kept as empty strings, so the
    // index of a line is its screen row.
    for (std::size_t start = 0; start < output.size();) {
        const std::size_t end = output.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(output.substr(start));
            break;
        }
        lines.push_back(output.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Each row holds its text, trailing blanks included, and blanks after it.
void ExpectRowsFrom(const DosScreen& screen, int first, const std::vector<std::string>& rows) {
    // The padding is an unsigned difference, so no row may be longer than the screen is wide. A
    // row of 17 characters on 80 columns is compared with 63 blanks after it.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = first + static_cast<int>(i);
        EXPECT_EQ(screen.Line(row), rows[i] + std::string(screen.columns - rows[i].size(), ' '))
            << "row " << row;
    }
}

// ASSERT ends this helper at the first wrong cell, where EXPECT could report up to 2000 of them on
// an 80 by 25 screen; the calling test still continues.
void ExpectBlankFrom(const DosScreen& screen, int firstRow) {
    for (int row = firstRow; row < screen.rows; ++row) {
        for (int column = 0; column < screen.columns; ++column) {
            ASSERT_TRUE(ShowsBlank(screen.Character(row, column))) << "row " << row << ", column " << column;
            ASSERT_EQ(screen.Attribute(row, column), kLightGrey) << "row " << row << ", column " << column;
        }
    }
}

// The range is half open: toColumn itself is not checked, so neighbouring ranges can share a
// bound.
void ExpectAttributes(const DosScreen& screen, int row, int fromColumn, int toColumn,
                      unsigned char attribute) {
    for (int column = fromColumn; column < toColumn; ++column) {
        EXPECT_EQ(screen.Attribute(row, column), attribute) << "row " << row << ", column " << column;
    }
}

void ExpectCursorAt(const DosScreen& screen, int row, int column) {
    EXPECT_EQ(screen.cursorRow, row);
    EXPECT_EQ(screen.cursorColumn, column);
}

TEST(CheckerScreen, ListingRowsShowABlankCellAfterEachName) {
    const DosScreen screen = ScreenAfter("L", {Damaged(4)});
    // Files count from 1 and rows from 0, so the damaged file 4 is on row 3, and file 5 after it
    // must still be listed.
    for (int j = 1; j <= 5; ++j) {
        const int row = j - 1;
        const std::string name = SupportName(j);
        EXPECT_EQ(screen.Text(row), name + " " + (j == 4 ? "... Checksum failed." : "... Authenticated"));
        EXPECT_TRUE(ShowsBlank(screen.Character(row, static_cast<int>(name.size()))))
            << "the name's 00h cell";
        ExpectAttributes(screen, row, 0, screen.columns, kLightGrey);
    }
    ExpectBlankFrom(screen, 5);
    ExpectCursorAt(screen, 5, 0);
}

// A screen that a program before left in a 40-column text mode or a graphics mode is switched to
// 80x25 colour text, and the listing stands as on any 80-column screen.
TEST(CheckerScreen, FortyColumnAndGraphicsModesAreSwitchedToEightyColumnText) {
    for (const char* mode : {"1", "4"}) {
        SCOPED_TRACE(std::string("video mode ") + mode);
        const DosScreen screen = ScreenAfter("L", {}, std::string(kSetMode) + " " + mode);
        for (int j = 1; j <= 5; ++j) EXPECT_EQ(screen.Text(j - 1), SupportName(j) + " ... Authenticated");
        ExpectBlankFrom(screen, 5);
        ExpectCursorAt(screen, 5, 0);
    }
}

TEST(CheckerScreen, LaunchStopShowsTheNoticeOnAClearedScreen) {
    const std::vector<Preparation> damage = {Damaged(2)};
    const DosScreen screen = ScreenAfter("", damage);
    const std::vector<std::string> notice = HostLines("", damage);
    // The rows below are fixed at 17, so a notice of another length stops the test here.
    ASSERT_EQ(notice.size(), 17u);
    ExpectRowsFrom(screen, 0, notice);
    for (int row = 0; row < 17; ++row) ExpectAttributes(screen, row, 0, screen.columns, kLightGrey);
    ExpectBlankFrom(screen, 17);
    ExpectCursorAt(screen, 17, 0);
}

TEST(CheckerScreen, MissingFileReportShowsTheNameAndItsBlankCellInYellow) {
    const DosScreen screen = ScreenAfter("L", {Missing(3)});
    // The report takes the place of the third file's row, and files 4 and 5 are not listed.
    ExpectRowsFrom(screen, 0,
                   {SupportName(1) + " ... Authenticated", SupportName(2) + " ... Authenticated",
                    "Wowsers... The file " + SupportName(3) + " is missing!",
                    "Sorry, but without this file Tavrel cannot run.", "Try a fresh copy of Tavrel."});
    // The text before the name is 20 characters long, so yellow starts at column 20. It runs
    // through nameEnd, the blank cell after the name: a name of 10 characters would make columns
    // 20 to 30 yellow and 31 onwards grey.
    const int nameStart = static_cast<int>(std::string("Wowsers... The file ").size());
    const int nameEnd = nameStart + static_cast<int>(SupportName(3).size());
    EXPECT_TRUE(ShowsBlank(screen.Character(2, nameEnd))) << "the name's 00h cell";
    ExpectAttributes(screen, 2, 0, nameStart, kLightGrey);
    ExpectAttributes(screen, 2, nameStart, nameEnd + 1, kYellow);
    ExpectAttributes(screen, 2, nameEnd + 1, screen.columns, kLightGrey);
    for (int row = 3; row < 5; ++row) ExpectAttributes(screen, row, 0, screen.columns, kLightGrey);
    ExpectBlankFrom(screen, 5);
    ExpectCursorAt(screen, 5, 0);
}

TEST(CheckerScreen, RedirectedRunStillClearsTheScreen) {
    // The listing goes to OUT.TXT, so a blank screen here means the earlier text was cleared
    // although standard output was a file.
    const DosScreen screen = ScreenAfter("L>OUT.TXT");
    ExpectBlankFrom(screen, 0);
    ExpectCursorAt(screen, 0, 0);
}

TEST(CheckerScreen, LaunchRunInWhichAllPassLeavesTheScreenBlank) {
    const DosScreen screen = ScreenAfter("");
    ExpectBlankFrom(screen, 0);
    ExpectCursorAt(screen, 0, 0);
}

}  // namespace
