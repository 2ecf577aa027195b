// The checker end to end: the real program in a temporary folder, standard output redirected,
// exact bytes of its output and of 314.159.
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "check/check_tables.h"
#include "tests/program_run.h"
#include "tests/release_texts.h"

namespace {

const std::string kMinusOne = "-1\r\n";
const std::string kZero = "0\r\n";

class CheckerTest : public testing::Test {
protected:
    void SetUp() override { CopyFolderFiles(AUTHEN_TEST_RELEASE_DIR, folder_.path()); }

    std::string Disk(int j) const { return folder_ / kDiskNames[j - 1]; }
    void Damage(int j) const { DamageFile(Disk(j)); }
    void Remove(int j) const { ASSERT_EQ(unlink(Disk(j).c_str()), 0); }
    ProgramRun Run(const std::vector<std::string>& arguments) const {
        return RunProgram(AUTHEN_TEST_CHECKER, arguments, folder_.path());
    }
    std::optional<std::string> Result() const { return ReadFileBytes(folder_ / "314.159"); }
    void LeaveResult(const std::string& bytes) const { WriteFileBytes(folder_ / "314.159", bytes); }

    TempFolder folder_;
};

TEST_F(CheckerTest, ListingModeAllPass) {
    const ProgramRun run = Run({"L"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, ReportLine(1, true) + ReportLine(2, true) + ReportLine(3, true) +
                              ReportLine(4, true) + ReportLine(5, true));
    EXPECT_EQ(Result(), kMinusOne);
}

TEST_F(CheckerTest, ListingModeOneFailsAndAnEarlierMinusOneIsGone) {
    LeaveResult(kMinusOne);
    Damage(2);
    const ProgramRun run = Run({"l"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, ReportLine(1, true) + ReportLine(2, false) + ReportLine(3, true) +
                              ReportLine(4, true) + ReportLine(5, true));
    EXPECT_EQ(Result(), std::nullopt) << "a failed run must not leave an earlier -1 standing";
}

TEST_F(CheckerTest, ListingModeEveryFileFails) {
    for (int j = 1; j <= 5; ++j) Damage(j);
    const ProgramRun run = Run({"L"});
    std::string expected;
    for (int j = 1; j <= 5; ++j) expected += ReportLine(j, false);
    EXPECT_EQ(run.output, expected);
    EXPECT_EQ(Result(), std::nullopt);
}

TEST_F(CheckerTest, LaunchModeAllPassShowsNothing) {
    const ProgramRun run = Run({});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(Result(), kMinusOne);
}

TEST_F(CheckerTest, LaunchModeStopsAtTheFirstFailureWithoutOpeningLaterFiles) {
    Damage(3);
    Remove(4);  // never opened, so never reported
    const ProgramRun run = Run({});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, Notice());
    EXPECT_EQ(Result(), kZero);
}

TEST_F(CheckerTest, EveryFileCheckedFailsAloneInLaunchMode) {
    // The carry-over rules decide the sums of files 1 and 4; a damaged copy of any file must fail.
    for (int j = 1; j <= 5; ++j) {
        TempFolder folder;
        CopyFolderFiles(AUTHEN_TEST_RELEASE_DIR, folder.path());
        DamageFile(folder / kDiskNames[j - 1]);
        const ProgramRun run = RunProgram(AUTHEN_TEST_CHECKER, {}, folder.path());
        EXPECT_EQ(run.output, Notice()) << "file " << j;
        EXPECT_EQ(ReadFileBytes(folder / "314.159"), kZero) << "file " << j;
    }
}

TEST_F(CheckerTest, MissingFileEndsTheRunInEitherMode) {
    struct Case {
        std::vector<std::string> arguments;
        int missing;
        std::string linesBefore;
    };
    const Case cases[] = {
        {{}, 1, ""},
        {{}, 5, ""},
        {{"L"}, 1, ""},
        {{"L"}, 3, ReportLine(1, true) + ReportLine(2, true)},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        CopyFolderFiles(AUTHEN_TEST_RELEASE_DIR, folder.path());
        ASSERT_EQ(unlink((folder / kDiskNames[c.missing - 1]).c_str()), 0);
        WriteFileBytes(folder / "314.159", kMinusOne);
        const ProgramRun run = RunProgram(AUTHEN_TEST_CHECKER, c.arguments, folder.path());
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.output, c.linesBefore + MissingReport(c.missing)) << "file " << c.missing;
        EXPECT_EQ(ReadFileBytes(folder / "314.159"), std::nullopt) << "file " << c.missing;
    }
}

TEST_F(CheckerTest, EarlierLongerResultIsReplacedWhole) {
    LeaveResult("-1\r\n-1\r\nsomething much longer than a verdict\r\n");
    EXPECT_EQ(Run({}).exitCode, 0);
    EXPECT_EQ(Result(), kMinusOne);
    LeaveResult("-12345678\r\n\x1a");
    Damage(5);
    Run({});
    EXPECT_EQ(Result(), kZero);
}

TEST_F(CheckerTest, CommandTailSelectsTheMode) {
    struct Case {
        std::vector<std::string> arguments;
        bool listing;
    };
    const Case cases[] = {
        {{"L"}, true},      {{"l"}, true},     {{"", "", "L"}, true}, {{"   l"}, true},
        {{}, false},        {{"L "}, false},   {{"LIST"}, false},     {{"/L"}, false},
        {{"-L"}, false},    {{"L", "L"}, false}, {{"\tL"}, false},    {{"M"}, false},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.arguments) shown += "[" + a + "]";
        const ProgramRun run = Run(c.arguments);
        if (c.listing) {
            EXPECT_EQ(run.output.substr(0, ReportLine(1, true).size()), ReportLine(1, true)) << shown;
        } else {
            EXPECT_EQ(run.output, "") << shown;
        }
    }
}

TEST_F(CheckerTest, DirectoryNamedLikeTheResultFileEndsThroughTheFatalReport) {
    ASSERT_EQ(mkdir((folder_ / "314.159").c_str(), 0755), 0);
    const ProgramRun run = Run({"L"});
    EXPECT_EQ(run.exitCode, 0);
    const std::string lines = ReportLine(1, true) + ReportLine(2, true) + ReportLine(3, true) +
                              ReportLine(4, true) + ReportLine(5, true);
    const std::string report = "\r\nPath/File access error in module AUTHEN   at address ";
    ASSERT_EQ(run.output.substr(0, lines.size() + report.size()), lines + report);
    const std::string address = run.output.substr(lines.size() + report.size());
    EXPECT_TRUE(std::regex_match(address, std::regex("[0-9A-F]{4}:[0-9A-F]{4}\r\n"))) << address;
}

// The names and notice lines live in the program only as character codes.
TEST(CheckerBinary, HoldsNoNameOrNoticeLineAsText) {
    for (const char* program : {AUTHEN_TEST_CHECKER, AUTHEN_DEMO_CHECKER}) {
        const std::string bytes = ReadFileBytes(program).value();
        DecodeTables();
        for (int j = 1; j <= 5; ++j) {
            EXPECT_EQ(bytes.find(kTableNames[j - 1]), std::string::npos) << program << ": " << kTableNames[j - 1];
        }
        for (int k = 1; k <= kNoticeLineCount; ++k) {
            const std::string line(NoticeLines[k].bytes, NoticeLines[k].length);
            if (line.size() >= 6) {  // shorter lines are blanks or a single name
                EXPECT_EQ(bytes.find(line), std::string::npos) << program << ": " << line;
            }
        }
        EXPECT_EQ(bytes.find("Pellix.exe"), std::string::npos) << program;
    }
}

}  // namespace
