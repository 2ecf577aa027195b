// AUTHEN.ZIP, the FreeDOS package: its entries in their folders with DOS names, dated by NEWS.md, the
// text files in DOS's form, the build's own programs, the LSM's fields, the source; then, unpacked on
// the host and mounted in DOSBox, its WORDSUM checks a copy of the release against its AUTHEN.SUM and
// its AUTHEN passes the release.
#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/dos/dos_fixtures.h"
#include "tests/tool_run.h"

namespace {

// The order counts, since the list is compared as a whole with the archive's own listing.
// DECISION.TXT therefore stands last, after the SOURCE entries, and not among the other DOC files.
// Folders are entries of their own and end in a slash.
const std::vector<std::string> kEntries = {"APPINFO/",
                                           "APPINFO/AUTHEN.LSM",
                                           "BIN/",
                                           "BIN/AUTHEN.EXE",
                                           "BIN/VERDICT.EXE",
                                           "BIN/WORDSUM.EXE",
                                           "DOC/",
                                           "DOC/AUTHEN/",
                                           "DOC/AUTHEN/AUTHEN.SUM",
                                           "DOC/AUTHEN/AUTHEN.TXT",
                                           "DOC/AUTHEN/EXAMPLE.BAT",
                                           "DOC/AUTHEN/LICENSE.TXT",
                                           "DOC/AUTHEN/README.TXT",
                                           "DOC/AUTHEN/VERDICT.TXT",
                                           "DOC/AUTHEN/WORDSUM.TXT",
                                           "SOURCE/",
                                           "SOURCE/AUTHEN/",
                                           "SOURCE/AUTHEN/SOURCES.ZIP",
                                           "DOC/AUTHEN/DECISION.TXT"};
// The entries held to CR LF line ends; the programs and SOURCES.ZIP are left out because they are
// binary. A new text file needs a place here as well as in kEntries, or its line ends go
// unchecked.
const std::vector<std::string> kTextFiles = {
    "APPINFO/AUTHEN.LSM",      "DOC/AUTHEN/AUTHEN.SUM",  "DOC/AUTHEN/AUTHEN.TXT",
    "DOC/AUTHEN/DECISION.TXT", "DOC/AUTHEN/EXAMPLE.BAT", "DOC/AUTHEN/LICENSE.TXT",
    "DOC/AUTHEN/README.TXT",   "DOC/AUTHEN/VERDICT.TXT", "DOC/AUTHEN/WORDSUM.TXT"};
// What a DOS user reads on an 80-column console: an 80-column line and its CR LF would take two rows.
// The decisions ledger is the maintainers' text, whose test names run longer than a row.
const std::vector<std::string> kDosReadFiles = {"DOC/AUTHEN/AUTHEN.TXT", "DOC/AUTHEN/README.TXT",
                                                "DOC/AUTHEN/VERDICT.TXT", "DOC/AUTHEN/WORDSUM.TXT",
                                                "DOC/AUTHEN/EXAMPLE.BAT"};

// Splits at LF only, so each line of a DOS text keeps its CR at the end, and callers compare
// against or cut off that CR. An LF at the very end adds no empty line, and empty text gives no
// lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// NEWS.md's newest date, from its first "## VERSION (YYYY-MM-DD)" heading.
std::string NewestNewsDate() {
    std::ifstream news(AUTHEN_SOURCE_DIR "/NEWS.md");
    // The pattern has to match the whole line, so a heading with anything after the closing
    // bracket is passed over. "## 1.2 (2026-12-25)" yields "2026-12-25".
    const std::regex heading(R"(## [0-9.]+ \(([0-9]{4}-[0-9]{2}-[0-9]{2})\))");
    std::smatch match;
    for (std::string line; std::getline(news, line);) {
        if (std::regex_match(line, match, heading)) return match[1];
    }
    // Also the result when NEWS.md cannot be opened. The timestamp check then expects ".000000",
    // which no entry with its eight date digits can equal, so that test fails instead of passing
    // without a date.
    return "";
}

// Whether the source tree is its commit, as the package's version says (+dirty when not).
bool TreeIsItsCommit() {
    // Porcelain output is empty only when nothing is modified, staged or untracked (ignored files
    // aside). A git that fails counts as a changed tree.
    const ToolRun status = RunTool(AUTHEN_GIT, {"-C", AUTHEN_SOURCE_DIR, "status", "--porcelain"}, "/");
    return status.exitCode == 0 && status.output.empty();
}

// GoogleTest builds a new fixture for each test, so every test unpacks the archive into its own
// folder and none sees what another, such as the DOSBox run, left there.
class FreeDosPackage : public testing::Test {
protected:
    void SetUp() override {
        const ToolRun unpacked =
            RunTool(AUTHEN_UNZIP, {"-q", AUTHEN_FREEDOS_PACKAGE, "-d", package_.path()}, "/");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // half-unpacked package.
        ASSERT_EQ(unpacked.exitCode, 0) << unpacked.errors;
    }

    // An entry that is missing reads as empty text, so it shows up as a failed comparison or size
    // check in the test that wanted it.
    std::string Unpacked(const std::string& entry) const {
        return ReadFileBytes(package_ / entry).value_or("");
    }

    TempFolder package_;
};

TEST_F(FreeDosPackage, HoldsItsFoldersWithDosNamesDatedByTheNews) {
    // -T prints times as sortable digits, yyyymmdd.hhmmss, and -s picks the short listing, the
    // layout the pattern below expects.
    const ToolRun listing = RunTool(AUTHEN_ZIPINFO, {"-T", "-s", AUTHEN_FREEDOS_PACKAGE}, "/");
    ASSERT_EQ(listing.exitCode, 0) << listing.errors;
    std::vector<std::string> names;
    std::string date = NewestNewsDate();
    // 2026-12-25 becomes 20261225, so each entry must be stamped 20261225.000000, midnight of the
    // release day.
    date.erase(std::remove(date.begin(), date.end(), '-'), date.end());
    // Lines such as "-rw----  2.0 fat  408 t- defX 20261225.000000 APPINFO/AUTHEN.LSM".
    const std::regex entry(R"(\S+\s+\S+\s+fat\s+\d+\s+\S+\s+(stor|defX)\s+(\d{8}\.\d{6})\s+(\S+))");
    for (const std::string& line : Lines(listing.output)) {
        std::smatch match;
        // Passes over the listing's header and totals. An entry made with other than FAT
        // attributes, or packed by another method than stored or deflated, is passed over too and
        // then fails the comparison of names as missing.
        if (!std::regex_match(line, match, entry)) continue;
        EXPECT_EQ(match[2], date + ".000000") << line;
        names.push_back(match[3]);
    }
    EXPECT_EQ(names, kEntries) << listing.output;

    const std::regex dosName(R"([A-Z0-9_]{1,8}(\.[A-Z0-9_]{1,3})?)");
    for (const std::string& name : names) {
        std::istringstream parts(name);
        // Each folder and file name is tested by itself. The slash at the end of a folder entry
        // gives no empty last part: "DOC/AUTHEN/" yields DOC and AUTHEN.
        for (std::string part; std::getline(parts, part, '/');) {
            EXPECT_TRUE(std::regex_match(part, dosName)) << part << " in " << name;
        }
    }
}

TEST_F(FreeDosPackage, CarriesTheBuildsProgramsAndDosTexts) {
    // The right side is an optional, which is unequal to any string when empty. A program missing
    // from both the build folder and the package therefore still fails.
    EXPECT_EQ(Unpacked("BIN/AUTHEN.EXE"), ReadFileBytes(AUTHEN_DOS_DIR "/AUTHEN.EXE"));
    EXPECT_EQ(Unpacked("BIN/WORDSUM.EXE"), ReadFileBytes(AUTHEN_DOS_DIR "/WORDSUM.EXE"));
    EXPECT_EQ(Unpacked("BIN/VERDICT.EXE"), ReadFileBytes(AUTHEN_DOS_DIR "/VERDICT.EXE"));
    EXPECT_EQ(Unpacked("DOC/AUTHEN/EXAMPLE.BAT"),
              WithCrLf(ReadFileBytes(AUTHEN_SOURCE_DIR "/packaging/freedos/EXAMPLE.BAT").value()));
    EXPECT_EQ(Unpacked("DOC/AUTHEN/AUTHEN.SUM"), ReadFileBytes(AUTHEN_DOS_DIR "/AUTHEN.SUM"));
    EXPECT_EQ(Unpacked("DOC/AUTHEN/LICENSE.TXT"),
              WithCrLf(ReadFileBytes(AUTHEN_SOURCE_DIR "/LICENSE").value()));
    EXPECT_EQ(Unpacked("DOC/AUTHEN/DECISION.TXT"),
              WithCrLf(ReadFileBytes(AUTHEN_SOURCE_DIR "/doc/decisions.md").value()));
    for (const std::string& name : kTextFiles) {
        const std::string text = Unpacked(name);
        // Guards the substr below, whose start would wrap around to a huge position in a text
        // shorter than two bytes.
        ASSERT_GE(text.size(), 2u) << name;
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << name;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Works in both directions: an LF without a CR before it fails, and so does a CR
            // followed by anything but LF. A CR as the last byte is caught by the check of the
            // ending above.
            ASSERT_EQ(text[i] == '\n', i > 0 && text[i - 1] == '\r') << name << " at byte " << i;
        }
    }
    for (const std::string& name : kDosReadFiles) {
        const std::string text = Unpacked(name);
        for (const std::string& line : Lines(text)) {
            EXPECT_LE(line.size(), 80u) << name << ": " << line;  // 79 columns and the CR
            for (const char c : line) {
                // Tabs and all bytes above 7Eh fail, whether char is signed or not.
                ASSERT_TRUE(c == '\r' || (c >= ' ' && c <= '~')) << name << ": not plain ASCII: " << line;
            }
        }
    }
}

// README.TXT says what a DOS user meets: the release, the redirection trap and the forms that work,
// the caller's protocol with VERDICT, the key prompt, the break keys, the screen, the escaped names,
// the removal; each manual is its man page.
TEST_F(FreeDosPackage, ItsDocumentsTellTheDosUserWhatTheyMeet) {
    const std::string readme = Unpacked("DOC/AUTHEN/README.TXT");
    for (const char* part : {"AUTHEN L",
                             "WORDSUM -c",
                             "AUTHEN.SUM",
                             "LICENSE.TXT",
                             "release demo of Tavrel",
                             "AUTHEN L > LIST.TXT",
                             "AUTHEN L<NUL>X",
                             "AUTHEN L>LIST.TXT",
                             "AUTHEN<NUL L>LIST.TXT",
                             "16 KB",
                             "IF EXIST 314.159 DEL 314.159",
                             "VERDICT",
                             "2 intact, 1 damaged, 0 not verified",
                             "EXAMPLE.BAT",
                             "Hit any key to return to system",
                             "AUTHEN <NUL",
                             "^C",
                             "Terminate batch job",
                             "80x25",
                             "\\627359  C:\\\\PELLIX.EXE",
                             "FDNPKG REMOVE AUTHEN",
                             "AUTHEN.TXT"}) {
        // Each phrase must stand in the text exactly, spaces included, so rewrapping README.TXT in
        // the middle of one breaks this test.
        EXPECT_NE(readme.find(part), std::string::npos) << part;
    }
    const struct {
        const char* manual;
        const char* heading;
    } manuals[] = {{"DOC/AUTHEN/AUTHEN.TXT", "CALLING AUTHEN"},
                   {"DOC/AUTHEN/WORDSUM.TXT", "DOS"},
                   {"DOC/AUTHEN/VERDICT.TXT", "THE CALLER'S PROTOCOL"}};
    for (const auto& m : manuals) {
        const std::vector<std::string> lines = Lines(Unpacked(m.manual));
        // The heading has to fill its line from the first column, with the CR that Lines leaves
        // on. A mere search for "DOS" would be met by any sentence that mentions it.
        EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(m.heading) + "\r"), lines.end())
            << m.manual << " has no " << m.heading;
    }
}

TEST_F(FreeDosPackage, DescribesItselfInTheLinuxSoftwareMap) {
    const std::vector<std::string> lines = Lines(Unpacked("APPINFO/AUTHEN.LSM"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "Begin3\r");
    EXPECT_EQ(lines.back(), "End\r");
    std::map<std::string, std::string> fields;
    // Leaves out the first and last lines, Begin3 and End, which carry no field.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::size_t colon = lines[i].find(':');
        ASSERT_NE(colon, std::string::npos) << lines[i];
        // The 2 taken off stands for the colon and the final CR. "Title: AUTHEN" with its CR has
        // 14 characters and its colon at 5, so 7 are taken from position 6: " AUTHEN", whose
        // leading space goes next.
        std::string value = lines[i].substr(colon + 1, lines[i].size() - colon - 2);
        value.erase(0, value.find_first_not_of(' '));
        fields[lines[i].substr(0, colon)] = value;
    }
    // The tree is examined when the test runs, so the package must have been built from the tree
    // in that same state for the +dirty mark to agree.
    const std::map<std::string, std::string> expected = {
        {"Title", "AUTHEN"},
        {"Version", std::string(AUTHEN_VERSION) + "+demo" + (TreeIsItsCommit() ? "" : "+dirty")},
        {"Entered-date", NewestNewsDate()},
        {"Description", "Verifies the five support files of Tavrel before it starts"},
        {"Summary", "Support-file verifier of Tavrel, built for its release demo"},
        {"Keywords", "checksum, verify, support files, Tavrel, word sum"},
        {"Author", "The AUTHEN developers <authen@example.org>"},
        {"Maintained-by", AUTHEN_PACKAGE_MAINTAINER},
        {"Platforms", "DOS"},
        {"Copying-policy", "MIT"},
    };
    // Comparing whole maps makes an additional field fail just as a missing or changed one does.
    EXPECT_EQ(fields, expected);
}

TEST_F(FreeDosPackage, CarriesTheSourceAsGitArchiveGivesIt) {
    const ToolRun listing = RunTool(AUTHEN_ZIPINFO, {"-1", package_ / "SOURCE/AUTHEN/SOURCES.ZIP"}, "/");
    ASSERT_EQ(listing.exitCode, 0) << listing.errors;
    const std::string prefix = std::string("authen-") + AUTHEN_VERSION + "/";
    const std::vector<std::string> names = Lines(listing.output);
    for (const std::string& name : names) {
        // With 0 as its last start position, rfind tests only whether the name begins with the
        // prefix.
        EXPECT_EQ(name.rfind(prefix, 0), 0u) << name;
    }
    for (const char* file :
         {"CMakeLists.txt", "LICENSE", "NEWS.md", "check/word_sum.cpp", "release/PELLIX.EXE"}) {
        // These samples also make an empty listing fail, which the loop above would let through.
        EXPECT_NE(std::find(names.begin(), names.end(), prefix + file), names.end()) << file;
    }
}

TEST_F(FreeDosPackage, ItsProgramsCheckAReleaseInDosbox) {
    TempFolder folder;
    CopyRelease(AUTHEN_DEMO_RELEASE_DIR, folder.path());
    // The sums lines without the line that names the release, which a WORDSUM that does not yet pass
    // over "#" lines would count as improperly formatted.
    const std::string sums = Unpacked("DOC/AUTHEN/AUTHEN.SUM");
    WriteFileBytes(folder / "RELEASE.SUM", sums.substr(sums.find('\n') + 1));
    DosboxOptions options;
    // The unpacked package becomes drive D, apart from the folder with the release copy, where the
    // outputs are read back afterwards.
    options.driveD = package_.path();
    ASSERT_TRUE(RunInDosbox(folder.path(),
                            {Redirected("D:\\BIN\\WORDSUM", "-c RELEASE.SUM", "SUMS.TXT"),
                             MarkNonZeroExit("SUMSFAIL"), Redirected("D:\\BIN\\AUTHEN", "L", "LIST.TXT")},
                            options))
        << "DOSBox did not end within its time limit";
    std::string checked;
    for (int j = 1; j <= 5; ++j) checked += SupportName(j) + ": OK\r\n";
    EXPECT_EQ(ReadFileBytes(folder / "SUMS.TXT"), checked);
    // The mark follows WORDSUM directly in the command list, ahead of AUTHEN, so that it concerns
    // the sums check.
    EXPECT_FALSE(NonZeroExitMarked(folder.path(), "SUMSFAIL"));
    EXPECT_EQ(ReadFileBytes(folder / "LIST.TXT"), AuthenticatedLines());
    EXPECT_EQ(ReadFileBytes(folder / "314.159"), kMinusOne);
}

}  // namespace
