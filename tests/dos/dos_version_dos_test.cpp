// The DOS checker under the DOS versions at the edges of what it accepts, set with DOSBox's
// "ver set MAJOR MINOR" (INT 21h AH=30h then answers AL = MAJOR, AH = MINOR): DOS 1 ends at once
// without output, 2.00 to 2.09 end with the short report, 2.10 runs. An earlier verdict stands until
// the start-up is done: the two that end before it keep it, the run replaces it.
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/dos/dos_fixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr char kDosboxDefaultVersion[] = "5 0";
const std::string kTooOld = "Requires DOS 2.10 or later";
// Not the run's own verdict, so that its replacement shows.
const std::string kEarlierVerdict = "0\r\n";

struct VersionCase {
    std::string version;              // as "ver set" takes it
    std::string output;               // standard output redirected to a file
    std::vector<std::string> screen;  // the screen's first rows; every row below them is blank
    int cursorRow;
    std::string result;
};

std::vector<std::string> ListingScreen() {
    std::vector<std::string> rows;
    for (int j = 1; j <= 5; ++j) rows.push_back(SupportName(j) + " ... Authenticated");
    return rows;
}

std::string ListingOutput() {
    std::string output;
    for (int j = 1; j <= 5; ++j) output += SupportName(j) + "... Authenticated\r\n";
    return output;
}

TEST(CheckerDosVersion, DosOneEndsSilentlyTwoPointZeroNineReportsTwoPointTenRuns) {
    const std::vector<VersionCase> cases = {
        {"1 0", "", {}, 0, kEarlierVerdict},
        {"2 9", "\r\n" + kTooOld + "\r\n", {"", kTooOld}, 2, kEarlierVerdict},
        {"2 10", ListingOutput(), ListingScreen(), 5, kMinusOne},
    };
    TempFolder top;
    std::vector<std::string> commands;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string name = "CASE" + std::to_string(i);
        fs::create_directory(top / name);
        CopyRelease(AUTHEN_DEMO_RELEASE_DIR, top / name);
        WriteFileBytes(top / name + "/314.159", kEarlierVerdict);
        // Once redirected, once on the screen; the helpers run under DOSBox's own version again.
        commands.insert(commands.end(),
                        {"cd \\" + name, "ver set " + cases[i].version, Redirected(kDosChecker, "L"), "cls",
                         std::string(kDosChecker) + " L", std::string("ver set ") + kDosboxDefaultVersion,
                         kScreenDump, "cd \\"});
    }
    ASSERT_TRUE(RunInDosbox(top.path(), commands));

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const VersionCase& c = cases[i];
        SCOPED_TRACE("DOS " + c.version);
        const std::string folder = top / ("CASE" + std::to_string(i));
        EXPECT_EQ(ReadFileBytes(folder + "/OUT.TXT"), c.output);
        EXPECT_EQ(ReadFileBytes(folder + "/314.159"), c.result);

        const std::optional<DosScreen> screen = ReadScreenDump(folder + "/SCREEN.DMP");
        ASSERT_TRUE(screen);
        for (int row = 0; row < screen->rows; ++row) {
            const std::string expected = row < static_cast<int>(c.screen.size()) ? c.screen[row] : "";
            EXPECT_EQ(screen->Text(row), expected) << "row " << row;
        }
        EXPECT_EQ(screen->cursorRow, c.cursorRow);
        EXPECT_EQ(screen->cursorColumn, 0);
    }
}

}  // namespace
