// WORDSUM.EXE in DOSBox against the host wordsum: the same sums over files around the 1024-byte
// piece, taken in two orders (the files share one read buffer, so a sum can depend on those before),
// the same check against sums files, and its usage.
#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "tests/dos/dos_fixtures.h"
#include "tests/dos/raw_exec.h"
#include "tests/tool_run.h"
#include "tests/version_text.h"
#include "tests/wordsum_check_cases.h"

namespace {

const std::string kUsage =
    "Usage: WORDSUM [--] FILE...  or  WORDSUM -c [-w] [--strict] [--] SUMFILE...\n"
    "Run order: files share a read buffer, so a sum depends on the files before it.\n"
    "-c: errorlevel 0 if every listed file matches, else 1; a file that cannot be\n"
    "read stops the run. -w names bad lines; --strict fails them; -- ends options.\n"
    "/? or --help shows this.\n";
constexpr char kHostMissing[] = "No such file or directory";

// "if errorlevel N" holds from N up: beside MarkNonZeroExit's folder, one that marks a code above 1,
// which no end of WORDSUM.EXE gives.
std::string MarkExitAboveOne(const std::string& mark) { return "if errorlevel 2 md " + mark + ".2"; }

// 0, 1, or 2 for any code above 1, as the two marks give it.
int MarkedExitCode(const std::string& folder, const std::string& mark) {
    if (NonZeroExitMarked(folder, mark + ".2")) return 2;
    return NonZeroExitMarked(folder, mark) ? 1 : 0;
}

// The usage and after it the version, copyright and licence lines, each ended by `lineEnd`; the
// warranty lines stay the manual's.
std::string Help(const std::string& usage, const std::string& lineEnd) {
    const std::string version = ExpectedVersionText("WORDSUM", lineEnd);
    std::size_t end = 0;
    for (int line = 0; line < 3; ++line) end = version.find(lineEnd, end) + lineEnd.size();
    return usage + version.substr(0, end);
}

// The rows of a screen dump down to the first empty one, each with LF.
std::string ShownRows(const std::string& dump) {
    const std::optional<DosScreen> screen = ReadScreenDump(dump);
    EXPECT_TRUE(screen.has_value());
    std::string shown;
    for (int row = 0; screen && row < screen->rows && !screen->Text(row).empty(); ++row)
        shown += screen->Text(row) + "\n";
    return shown;
}

TEST(WordsumDos, PrintsTheHostSumsInEitherOrder) { ExpectWordsumSumsOfTheHost(); }

// A name that cannot be opened ends the run there with exit code 1, as does a tail without names;
// the sums before it are already out. The reason goes to standard error, which DOS cannot redirect.
TEST(WordsumDos, EndsWithExitCodeOneAtAFileItCannotOpenOrWithoutNames) {
    TempFolder folder;
    WriteFileBytes(folder / "ODD.BIN", CyclingBytes(7, 3));
    const struct Run {
        const char* tail;
        const char* output;
        const char* failed;  // marked on exit code 1 or more
    } runs[] = {
        {"ODD.BIN", "ALL.TXT", "ALLFAIL"},
        {"ODD.BIN ABSENT.BIN ODD.BIN", "STOP.TXT", "STOPFAIL"},
        {"", "NONE.TXT", "NONEFAIL"},
    };
    std::vector<std::string> commands;
    for (const Run& run : runs) {
        commands.push_back(Redirected(kDosWordsum, run.tail, run.output));
        commands.push_back(MarkNonZeroExit(run.failed));
        commands.push_back(MarkExitAboveOne(run.failed));
    }
    ASSERT_TRUE(RunInDosbox(folder.path(), commands)) << "DOSBox did not end within its time limit";
    const ProgramRun host = RunProgram(AUTHEN_WORDSUM, {"ODD.BIN"}, folder.path());
    ASSERT_EQ(host.exitCode, 0);
    EXPECT_EQ(ReadFileBytes(folder / "ALL.TXT"), WithCrLf(host.output));
    EXPECT_EQ(MarkedExitCode(folder.path(), "ALLFAIL"), 0);
    EXPECT_EQ(ReadFileBytes(folder / "STOP.TXT"), WithCrLf(host.output));
    EXPECT_EQ(MarkedExitCode(folder.path(), "STOPFAIL"), 1);
    EXPECT_EQ(ReadFileBytes(folder / "NONE.TXT"), "");
    EXPECT_EQ(MarkedExitCode(folder.path(), "NONEFAIL"), 1);
}

// AUTHEN.SUM's sums lines without the line that names the release, which a wordsum that does not
// yet pass over "#" lines would count as improperly formatted.
std::string AuthenSumLines() {
    const std::string sums = ReadFileBytes(AUTHEN_DOS_DIR "/AUTHEN.SUM").value_or("");
    return sums.rfind("#", 0) == 0 ? sums.substr(sums.find('\n') + 1) : sums;
}

// The same lines and errorlevels as the host wordsum for the same sums files, and on the screen (where
// standard error goes under DOS) the host's messages; AUTHEN.SUM checks the release it came from.
TEST(WordsumDos, ChecksSumsFilesWithTheHostsLinesAndErrorlevelOneOnAnyFailure) {
    TempFolder folder;
    CopyRelease(AUTHEN_DEMO_RELEASE_DIR, folder.path());
    WriteFileBytes(folder / "FOUR", "ABCD");
    WriteFileBytes(folder / "ONE", "\x05");
    const struct Case {
        const char* what;
        const char* tail;
        std::string sums;  // the file CHECKn.SUM, when the tail names it
    } cases[] = {
        {"a release against its AUTHEN.SUM's sums", "-c CHECK0.SUM", AuthenSumLines()},
        {"sums that depend on the run, LF lines", "-c CHECK1.SUM", "34436  FOUR\n16901  ONE\n"},
        {"a sum taken out of its run", "-c CHECK2.SUM", "16901  ONE\r\n34436  FOUR"},
        {"a file that cannot be opened", "-c CHECK3.SUM", "34436  FOUR\r\n0  GONE\r\n16901  ONE\r\n"},
        {"a line that is not a sum, named by -w", "-c -w CHECK4.SUM", "34436  FOUR\r\n34436 FOUR\r\n"},
        {"an empty sums file", "-c CHECK5.SUM", ""},
        {"two sums files, each its own run", "-c CHECK1.SUM CHECK2.SUM", ""},
        {"a failing sums file before a good one", "-c CHECK2.SUM CHECK1.SUM", ""},
    };
    std::vector<std::string> commands;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string n = std::to_string(i);
        if (!cases[i].sums.empty() || std::string(cases[i].tail) == "-c CHECK5.SUM") {
            WriteFileBytes(folder / (std::string("CHECK") + n + ".SUM"), cases[i].sums);
        }
        commands.push_back(Redirected(kDosWordsum, cases[i].tail, std::string("OUT") + n + ".TXT"));
        commands.push_back(MarkNonZeroExit("FAIL" + n));
        commands.push_back(MarkExitAboveOne("FAIL" + n));
    }
    // The usage after -c without a sums file, on the screen.
    commands.push_back(Redirected(kDosWordsum, "-c", "NONE.TXT"));
    commands.push_back(MarkNonZeroExit("NONEF"));
    commands.push_back(MarkExitAboveOne("NONEF"));
    commands.push_back(kScreenDump);
    ASSERT_TRUE(RunInDosbox(folder.path(), commands)) << "DOSBox did not end within its time limit";

    std::string hostErrors;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const std::string n = std::to_string(i);
        std::vector<std::string> arguments;
        std::string word;
        for (const char* c = cases[i].tail;; ++c) {
            if (*c == ' ' || *c == '\0') {
                arguments.push_back(word);
                word.clear();
                if (*c == '\0') break;
            } else {
                word += *c;
            }
        }
        const ToolRun host = RunTool(AUTHEN_WORDSUM, arguments, folder.path());
        hostErrors += host.errors;
        EXPECT_EQ(ReadFileBytes(folder / (std::string("OUT") + n + ".TXT")), WithCrLf(host.output));
        EXPECT_EQ(MarkedExitCode(folder.path(), "FAIL" + n), host.exitCode);
        EXPECT_EQ(host.exitCode, i < 2 || i == 4 ? 0 : 1);
    }
    EXPECT_EQ(ReadFileBytes(folder / "NONE.TXT"), "");
    EXPECT_EQ(MarkedExitCode(folder.path(), "NONEF"), 1);
    hostErrors += Help(kUsage, "\n");
    // DOS gives its own reason for a missing file.
    for (std::size_t at; (at = hostErrors.find(kHostMissing)) != std::string::npos;)
        hostErrors.replace(at, std::strlen(kHostMissing), "file not found");

    EXPECT_EQ(ShownRows(folder / "SCREEN.DMP"), hostErrors);
}

// The host's check cases, each in a folder of its own: the same lines (with CR LF), the same messages
// on the screen, the same errorlevels.
TEST(WordsumDos, ChecksTheHostsCheckCasesAlike) {
    TempFolder folder;
    const std::vector<WordsumCheckCase> cases = WordsumCheckCases(kDosOpenReasons);
    std::vector<std::string> commands;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string caseFolder = folder / ("CASE" + std::to_string(i));
        std::filesystem::create_directory(caseFolder);
        WriteCheckCaseFiles(caseFolder);
        WriteFileBytes(caseFolder + "/CHECK.SUM", cases[i].sums);
        commands.push_back("CD \\CASE" + std::to_string(i));
        commands.push_back("CLS");
        commands.push_back(Redirected(kDosWordsum, "-c " + cases[i].options + " CHECK.SUM", "OUT.TXT"));
        commands.push_back(MarkNonZeroExit("FAILED"));
        commands.push_back(MarkExitAboveOne("FAILED"));
        commands.push_back(kScreenDump);
    }
    ASSERT_TRUE(RunInDosbox(folder.path(), commands)) << "DOSBox did not end within its time limit";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const std::string caseFolder = folder / ("CASE" + std::to_string(i));
        EXPECT_EQ(ReadFileBytes(caseFolder + "/OUT.TXT"), WithCrLf(cases[i].output));
        EXPECT_EQ(MarkedExitCode(caseFolder, "FAILED"), cases[i].exitCode);
        EXPECT_EQ(ShownRows(caseFolder + "/SCREEN.DMP"), cases[i].errors);
    }
}

// The usage on standard output for /? and --help, wherever they stand, with the version, copyright
// and licence lines; an option it does not know, -? too, ends it with errorlevel 1; "--" ends the options, so
// that a file may be named -X; a lone "-" is no option but a name; options may follow the names they
// apply to, as on the host.
TEST(WordsumDos, AnswersUsageUnknownOptionsAndTheEndOfOptions) {
    TempFolder folder;
    WriteCheckCaseFiles(folder.path());
    WriteFileBytes(folder / "-X", "AB");
    WriteFileBytes(folder / "-", "AB");
    WriteFileBytes(folder / "CHECK.SUM", "34436  FOUR\r\nbad\r\n");
    const struct Run {
        const char* tail;
        const char* output;
        const char* failed;
    } runs[] = {
        {"/?", "HELP1.TXT", "HELP1F"},
        {"FOUR --help", "HELP2.TXT", "HELP2F"},
        {"-x FOUR", "UNKNOWN.TXT", "UNKNOWNF"},
        {"-?", "QUERY.TXT", "QUERYF"},
        {"FOUR -- -X /?", "ENDED.TXT", "ENDEDF"},
        {"CHECK.SUM -c --strict", "LATE.TXT", "LATEF"},
        {"FOUR -", "DASH.TXT", "DASHF"},
    };
    std::vector<std::string> commands = {"CLS"};
    for (const Run& run : runs) {
        commands.push_back(Redirected(kDosWordsum, run.tail, run.output));
        commands.push_back(MarkNonZeroExit(run.failed));
        commands.push_back(MarkExitAboveOne(run.failed));
    }
    commands.push_back(kScreenDump);
    ASSERT_TRUE(RunInDosbox(folder.path(), commands)) << "DOSBox did not end within its time limit";
    const std::string help = Help(WithCrLf(kUsage), "\r\n");
    EXPECT_EQ(ReadFileBytes(folder / "HELP1.TXT"), help);
    EXPECT_EQ(ReadFileBytes(folder / "HELP2.TXT"), help);
    EXPECT_LE(std::count(help.begin(), help.end(), '\n'), 8);
    for (std::size_t at = 0, lineEnd; (lineEnd = help.find("\r\n", at)) != std::string::npos;
         at = lineEnd + 2)
        EXPECT_LE(lineEnd - at, 79u) << help.substr(at, lineEnd - at);
    EXPECT_EQ(MarkedExitCode(folder.path(), "HELP1F"), 0);
    EXPECT_EQ(MarkedExitCode(folder.path(), "HELP2F"), 0);
    EXPECT_EQ(ReadFileBytes(folder / "UNKNOWN.TXT"), "");
    EXPECT_EQ(MarkedExitCode(folder.path(), "UNKNOWNF"), 1);
    EXPECT_EQ(ReadFileBytes(folder / "QUERY.TXT"), "");
    EXPECT_EQ(MarkedExitCode(folder.path(), "QUERYF"), 1);
    EXPECT_EQ(ReadFileBytes(folder / "ENDED.TXT"), "34436  FOUR\r\n16961  -X\r\n");
    EXPECT_EQ(MarkedExitCode(folder.path(), "ENDEDF"), 1);
    EXPECT_EQ(ReadFileBytes(folder / "LATE.TXT"), "FOUR: OK\r\n");
    EXPECT_EQ(MarkedExitCode(folder.path(), "LATEF"), 1);
    EXPECT_EQ(ReadFileBytes(folder / "DASH.TXT"), "34436  FOUR\r\n16961  -\r\n");
    EXPECT_EQ(MarkedExitCode(folder.path(), "DASHF"), 0);
    EXPECT_EQ(ShownRows(folder / "SCREEN.DMP"),
              "wordsum: -x: unknown option\n"
              "wordsum: '-?': unknown option\n"
              "wordsum: '/?': file not found\n"
              "wordsum: WARNING: 1 line is improperly formatted\n");
}

// Names from the command tail: a blank or a tab between them, a backslash escaped on the sum line,
// a control byte quoted in the message (DOSBox's shell passes ESC on, and drops BEL).
TEST(WordsumDos, NamesFromTheTailAreSplitAtBlanksAndTabsAndShownEscaped) {
    TempFolder folder;
    WriteCheckCaseFiles(folder.path());
    ASSERT_TRUE(RunInDosbox(folder.path(), {Redirected(kDosWordsum, "FOUR\tSUB\\F", "TAB.TXT"), "CLS",
                                            Redirected(kDosWordsum, "FOUR X\x1B[2J", "ESC.TXT"),
                                            MarkNonZeroExit("ESCF"), MarkExitAboveOne("ESCF"), kScreenDump}))
        << "DOSBox did not end within its time limit";
    EXPECT_EQ(ReadFileBytes(folder / "TAB.TXT"), "34436  FOUR\r\n\\16961  SUB\\\\F\r\n");
    EXPECT_EQ(ReadFileBytes(folder / "ESC.TXT"), "34436  FOUR\r\n");
    EXPECT_EQ(MarkedExitCode(folder.path(), "ESCF"), 1);
    const std::optional<DosScreen> screen = ReadScreenDump(folder / "SCREEN.DMP");
    ASSERT_TRUE(screen.has_value());
    EXPECT_EQ(screen->Text(0), "wordsum: 'X'$'\\033''[2J': path not found");
}

// Tails that no shell passes, through RAWEXEC: tails that fill their 127 bytes without 0Dh, read no
// further (blanks up to the end are no further name, a name may end at the last byte or fill the
// area), and a tail that starts with its name, without the leading blank.
TEST(WordsumDos, ReadsATailThatFillsItsAreaOrStartsWithAName) {
    TempFolder folder;
    WriteCheckCaseFiles(folder.path());
    constexpr char kProgram[] = "E:\\WORDSUM.EXE";
    const std::string longName(127, 'N');
    ExpectRawExecOutcomes(
        folder.path(),
        {
            {"ENDS", kProgram, " FOUR" + std::string(122, ' '), "34436  FOUR\r\n", "", 0},
            {"LAST", kProgram, std::string(123, ' ') + "FOUR", "34436  FOUR\r\n", "", 0},
            {"FILLS", kProgram, longName, "", "wordsum: " + longName + ": path not found\r\n", 1},
            {"FIRST", kProgram, "FOUR", "34436  FOUR\r\n", "", 0},
        });
}

// The longest line a sums file may hold, the sum's leading zeros making up its length: with its CR LF
// it is one byte longer than the line, and still taken.
TEST(WordsumDos, TakesTheLongestSumsLineEndedByCrLf) {
    TempFolder folder;
    WriteCheckCaseFiles(folder.path());
    const std::string name = "  FOUR";
    const std::string sum = "34436";
    WriteFileBytes(folder / "CHECK.SUM",
                   std::string(kSumsLineCapacity - sum.size() - name.size(), '0') + sum + name + "\r\n");
    ASSERT_TRUE(RunInDosbox(folder.path(), {Redirected(kDosWordsum, "-c CHECK.SUM", "OUT.TXT"),
                                            MarkNonZeroExit("FAILED"), MarkExitAboveOne("FAILED")}))
        << "DOSBox did not end within its time limit";
    EXPECT_EQ(ReadFileBytes(folder / "OUT.TXT"), "FOUR: OK\r\n");
    EXPECT_EQ(MarkedExitCode(folder.path(), "FAILED"), 0);
}

// Each sums file of a check is closed before the next one is opened: more of them than DOS has
// handles for a program are all checked.
TEST(WordsumDos, ChecksMoreSumsFilesThanAProgramHasHandles) {
    constexpr int kSumsFiles = 24;
    TempFolder folder;
    WriteCheckCaseFiles(folder.path());
    std::string tail = "-c";
    std::string output;
    for (int i = 0; i < kSumsFiles; ++i) {
        const std::string name = std::to_string(i);
        WriteFileBytes(folder / name, "34436  FOUR\r\n");
        tail += " " + name;
        output += "FOUR: OK\r\n";
    }
    ASSERT_TRUE(RunInDosbox(folder.path(), {Redirected(kDosWordsum, tail, "OUT.TXT"),
                                            MarkNonZeroExit("FAILED"), MarkExitAboveOne("FAILED")}))
        << "DOSBox did not end within its time limit";
    EXPECT_EQ(ReadFileBytes(folder / "OUT.TXT"), output);
    EXPECT_EQ(MarkedExitCode(folder.path(), "FAILED"), 0);
}

// A line longer than WORDSUM.EXE's 512 bytes, here the verdict on a long name it cannot open, is cut
// to them, its CR LF among them, so that the lines after it stay lines of their own; one that fits
// with its CR LF is whole. Nothing of the cut part lands elsewhere: -w still names the sums file.
TEST(WordsumDos, CutsALongLineToItsCapacityWithItsLineEnd) {
    constexpr std::size_t kLineCapacity = 512;
    const std::string verdict = ": FAILED open or read";
    TempFolder folder;
    WriteCheckCaseFiles(folder.path());
    const std::size_t lineLengths[] = {kLineCapacity - 2, kLineCapacity - 1, kLineCapacity, 600};
    std::vector<std::string> commands;
    for (std::size_t i = 0; i < std::size(lineLengths); ++i) {
        const std::string n = std::to_string(i);
        const std::string name(lineLengths[i] - verdict.size(), 'N');
        WriteFileBytes(folder / ("CHECK" + n + ".SUM"), "0  " + name + "\r\nbad\r\n34436  FOUR\r\n");
        commands.insert(commands.end(),
                        {"CLS", Redirected(kDosWordsum, "-c -w CHECK" + n + ".SUM", "OUT" + n + ".TXT"),
                         std::string(kScreenDump) + " SCREEN" + n + ".DMP"});
    }
    ASSERT_TRUE(RunInDosbox(folder.path(), commands)) << "DOSBox did not end within its time limit";
    for (std::size_t i = 0; i < std::size(lineLengths); ++i) {
        SCOPED_TRACE(std::to_string(lineLengths[i]) + " bytes before the line end");
        const std::string n = std::to_string(i);
        const std::string line = std::string(lineLengths[i] - verdict.size(), 'N') + verdict;
        EXPECT_EQ(ReadFileBytes(folder / ("OUT" + n + ".TXT")), line.substr(0, kLineCapacity - 2) + "\r\n");
        const std::optional<DosScreen> screen = ReadScreenDump(folder / ("SCREEN" + n + ".DMP"));
        ASSERT_TRUE(screen.has_value());
        EXPECT_TRUE(screen->Shows("wordsum: CHECK" + n + ".SUM: 2: "));
    }
}

// FAKE24 fails every INT 21h 3Fh read from here on as a drive that is not ready, in the disk's data
// area.
constexpr char kEveryReadNotReady[] = "F:\\FAKE24 3F00 3E 2 0 15";
// The full report that the failed read ends in, with WORDSUM.EXE's own name and the place masked.
const std::string kNotReadyReport = "Disk not ready in module WORDSUM  at address " + kPlaceMask;

// A critical error inside a read ends WORDSUM.EXE through the fatal report, with errorlevel 1 in
// either mode: the first read of a check is the sums file's own.
TEST(WordsumDos, ACriticalErrorInAReadEndsWithErrorlevelOne) {
    TempFolder folder;
    WriteFileBytes(folder / "FOUR", "ABCD");
    WriteFileBytes(folder / "CHECK.SUM", "34436  FOUR\r\n");
    ASSERT_TRUE(RunInDosbox(folder.path(), {kEveryReadNotReady, Redirected(kDosWordsum, "FOUR", "SUMS.TXT"),
                                            MarkNonZeroExit("SUMSF"), MarkExitAboveOne("SUMSF"),
                                            Redirected(kDosWordsum, "-c CHECK.SUM", "CHECK.TXT"),
                                            MarkNonZeroExit("CHECKF"), MarkExitAboveOne("CHECKF")}))
        << "DOSBox did not end within its time limit";
    for (const char* run : {"SUMS", "CHECK"}) {
        SCOPED_TRACE(run);
        EXPECT_TRUE(MatchesShape(ReadFileBytes(folder / (std::string(run) + ".TXT")).value_or(""),
                                 "\r\n" + kNotReadyReport + "\r\n"));
        EXPECT_EQ(MarkedExitCode(folder.path(), std::string(run) + "F"), 1);
    }
}

// On the console the full report is followed by the key prompt, which PUTKEY answers.
TEST(WordsumDos, AFullReportOnTheConsoleEndsWithTheKeyPrompt) {
    TempFolder folder;
    WriteFileBytes(folder / "FOUR", "ABCD");
    ASSERT_TRUE(
        RunInDosbox(folder.path(), {kPutKey, kEveryReadNotReady, std::string(kDosWordsum) + " FOUR",
                                    MarkNonZeroExit("FAILED"), MarkExitAboveOne("FAILED"), kScreenDump}))
        << "DOSBox did not end within its time limit";
    const std::optional<DosScreen> screen = ReadScreenDump(folder / "SCREEN.DMP");
    ASSERT_TRUE(screen.has_value());
    EXPECT_TRUE(MatchesShape(screen->Text(1), kNotReadyReport)) << screen->Text(1);
    EXPECT_EQ(screen->Text(2), "");
    EXPECT_EQ(screen->Text(3), "Hit any key to return to system");
    EXPECT_EQ(screen->keysWaiting, 0) << "the key that answers the prompt";
    EXPECT_EQ(MarkedExitCode(folder.path(), "FAILED"), 1);
}

}  // namespace
