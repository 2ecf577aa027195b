// The checker end to end: the real program in a temporary folder, standard output redirected,
// exact bytes of its output and of 314.159.
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "check/check_tables.h"
#include "tests/program_run.h"
#include "tests/release_texts.h"
#include "tests/report_place.h"
#include "tools/sums_in_child.h"

namespace {

const std::string kMinusOne = "-1\r\n";
const std::string kZero = "0\r\n";

class CheckerTest : public testing::Test {
protected:
    void SetUp() override { CopyFolderFiles(AUTHEN_TEST_RELEASE_DIR, folder_.path()); }

    std::string Disk(int j) const { return folder_ / kDiskNames[j - 1]; }
    void Damage(int j) const { DamageFile(Disk(j)); }
    // 64 Ki words of 8000h in front add 65536 x -32768 = -2^31 to the sum: only bit 31 changes, as
    // long as the file's last piece reads no byte of the piece before it.
    void FlipSumBit31(int j) const {
        std::string words;
        for (int w = 0; w < 64 * 1024; ++w) words += std::string("\x00\x80", 2);
        WriteFileBytes(Disk(j), words + ReadFileBytes(Disk(j)).value());
    }
    // The run-order sums of the five files as they now are, made by the checker's own word-sum code.
    std::vector<std::int32_t> RunOrderSums() const {
        std::vector<std::string> paths;
        for (int j = 1; j <= 5; ++j) paths.push_back(Disk(j));
        const char* names[5];
        for (int j = 0; j < 5; ++j) names[j] = paths[j].c_str();
        FileSum sums[5];
        std::vector<std::int32_t> values;
        if (SumFilesInChild(names, 5, sums) != 5) return values;
        for (const FileSum& sum : sums) values.push_back(sum.sum);
        return values;
    }
    void Remove(int j) const { ASSERT_EQ(unlink(Disk(j).c_str()), 0); }
    ProgramRun Run(const std::vector<std::string>& arguments) const {
        return RunProgram(AUTHEN_TEST_CHECKER, arguments, folder_.path());
    }
    std::optional<std::string> Result() const { return ReadFileBytes(folder_ / "314.159"); }
    void LeaveResult(const std::string& bytes) const { WriteFileBytes(folder_ / "314.159", bytes); }

    TempFolder folder_;
};

// One run over a copy of the test release, changed before the run as the case says.
struct OutcomeCase {
    std::string name;
    std::vector<std::string> arguments;
    std::vector<int> damaged;
    std::vector<int> missing;
    std::optional<std::string> earlierResult;  // 314.159 before the run
    std::string output;
    std::optional<std::string> result;  // 314.159 after the run
    int sumOffInBit31 = 0;  // the support file whose sum is made to differ in bit 31 alone, 0 for none
};

void PrintTo(const OutcomeCase& c, std::ostream* out) { *out << c.name; }

std::vector<OutcomeCase> OutcomeCases() {
    const std::vector<int> none;
    std::vector<OutcomeCase> cases = {
        {"ListingAllPass", {"L"}, none, none, std::nullopt, ReportLines(5), kMinusOne},
        {"ListingOneDamagedLeavesNoEarlierMinusOneStanding",
         {"l"},
         {2},
         none,
         kMinusOne,
         ReportLines(5, {2}),
         std::nullopt},
        {"ListingEveryFileDamaged",
         {"L"},
         {1, 2, 3, 4, 5},
         none,
         std::nullopt,
         ReportLines(5, {1, 2, 3, 4, 5}),
         std::nullopt},
        {"LaunchAllPassShowsNothing", {}, none, none, std::nullopt, "", kMinusOne},
        // File 4 is never opened, so never reported.
        {"LaunchStopsAtTheFirstDamagedFileWithoutOpeningLaterOnes",
         {},
         {3},
         {4},
         std::nullopt,
         Notice(),
         kZero},
        {"LaunchFile1MissingEndsTheRun", {}, none, {1}, kMinusOne, MissingReport(1), std::nullopt},
        {"LaunchFile5MissingEndsTheRun", {}, none, {5}, kMinusOne, MissingReport(5), std::nullopt},
        {"ListingFile1MissingEndsTheRun", {"L"}, none, {1}, kMinusOne, MissingReport(1), std::nullopt},
        {"ListingFile3MissingEndsTheRunAfterTwoLines",
         {"L"},
         none,
         {3},
         kMinusOne,
         ReportLines(2) + MissingReport(3),
         std::nullopt},
        {"LaunchAllPassReplacesALongerEarlierResultWhole",
         {},
         none,
         none,
         "-1\r\n-1\r\nsomething much longer than a verdict\r\n",
         "",
         kMinusOne},
        {"LaunchFailureReplacesALongerEarlierResultWhole",
         {},
         {5},
         none,
         "-12345678\r\n\x1a",
         Notice(),
         kZero},
        // A verdict must compare all 32 bits, the sign bit too.
        {"ListingASumOffOnlyInBit31Fails",
         {"L"},
         none,
         none,
         kMinusOne,
         ReportLines(5, {2}),
         std::nullopt,
         2},
        {"LaunchASumOffOnlyInBit31Fails", {}, none, none, std::nullopt, Notice(), kZero, 2},
    };
    // The carry-over rules decide the sums of files 1 and 4; a damaged copy of any file must fail.
    for (int j = 1; j <= 5; ++j) {
        cases.push_back({"LaunchFile" + std::to_string(j) + "DamagedAloneGivesTheNotice",
                         {},
                         {j},
                         none,
                         std::nullopt,
                         Notice(),
                         kZero});
    }
    return cases;
}

class CheckerOutcome : public CheckerTest, public testing::WithParamInterface<OutcomeCase> {};

TEST_P(CheckerOutcome, OutputAndResultFile) {
    const OutcomeCase& c = GetParam();
    if (c.earlierResult) LeaveResult(*c.earlierResult);
    for (const int j : c.damaged) Damage(j);
    for (const int j : c.missing) Remove(j);
    if (c.sumOffInBit31 != 0) {
        FlipSumBit31(c.sumOffInBit31);
        const std::vector<std::int32_t> sums = RunOrderSums();
        ASSERT_EQ(sums.size(), 5u);
        DecodeTables();
        for (int j = 1; j <= 5; ++j) {
            const auto difference =
                static_cast<std::uint32_t>(sums[j - 1]) ^ static_cast<std::uint32_t>(ExpectedSums[j]);
            EXPECT_EQ(difference, j == c.sumOffInBit31 ? 0x80000000u : 0u) << "file " << j;
        }
    }
    const ProgramRun run = Run(c.arguments);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(Result(), c.result);
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckerOutcome, testing::ValuesIn(OutcomeCases()),
                         [](const testing::TestParamInfo<OutcomeCase>& param) { return param.param.name; });

// Listing mode only for a tail that is L or l after blanks; DOS hands over at most 126 bytes of it.
TEST_F(CheckerTest, CommandTailSelectsTheMode) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        bool listing;
    };
    const Case cases[] = {
        {"L", {"L"}, true},
        {"l", {"l"}, true},
        {"L after two empty arguments", {"", "", "L"}, true},
        {"l after blanks", {"   l"}, true},
        {"l after a blank argument", {" ", "l"}, true},
        // With its leading blank the tail is 126 bytes.
        {"l after 124 blanks", {std::string(124, ' ') + "l"}, true},
        {"L and 0Dh", {"L\r"}, true},
        {"no arguments", {}, false},
        {"L and a blank", {"L "}, false},
        {"LIST", {"LIST"}, false},
        {"/L", {"/L"}, false},
        {"-L", {"-L"}, false},
        {"L twice", {"L", "L"}, false},
        {"tab before L", {"\tL"}, false},
        {"0Dh before L", {"\rL"}, false},
        {"CCh before L", {"\xccL"}, false},
        {"L and FFh", {"L\xff"}, false},
        {"M", {"M"}, false},
        // 127 bytes: DOS's limit cuts the L off.
        {"L after 125 blanks", {std::string(125, ' ') + "L"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = Run(c.arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.output, c.listing ? ReportLines(5) : "");
    }
}

TEST_F(CheckerTest, DirectoryNamedLikeTheResultFileEndsThroughTheFatalReport) {
    ASSERT_EQ(mkdir((folder_ / "314.159").c_str(), 0755), 0);
    const ProgramRun run = Run({"L"});
    EXPECT_EQ(run.exitCode, 0);
    const std::string lines = ReportLines(5);
    const std::string report = "\r\nPath/File access error in module AUTHEN   at address ";
    ASSERT_EQ(run.output.substr(0, lines.size() + report.size()), lines + report);
    const std::string address = run.output.substr(lines.size() + report.size());
    EXPECT_TRUE(MatchesShape(address, kPlaceMask + "\r\n")) << address;
}

// The names and notice lines live in the program only as character codes.
TEST(CheckerBinary, HoldsNoNameOrNoticeLineAsText) {
    for (const char* program : {AUTHEN_TEST_CHECKER, AUTHEN_DEMO_CHECKER}) {
        const std::string bytes = ReadFileBytes(program).value();
        DecodeTables();
        for (int j = 1; j <= 5; ++j) {
            EXPECT_EQ(bytes.find(kTableNames[j - 1]), std::string::npos)
                << program << ": " << kTableNames[j - 1];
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
