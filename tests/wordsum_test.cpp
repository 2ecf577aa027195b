// The real wordsum in temporary folders: sums of files and of standard input, the check against a
// sums file, and its options, messages and exit status.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/preloaded.h"
#include "tests/program_run.h"
#include "tests/tool_run.h"
#include "tests/version_text.h"
#include "tests/wordsum_check_cases.h"

namespace {

// `size` bytes cycling through 251 values from `start`, so that a misplaced byte changes a sum.
std::string Cycling(std::size_t size, unsigned start) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>((start + i * 7) % 251);
    return bytes;
}

ToolRun Wordsum(const std::vector<std::string>& arguments, const std::string& folder,
                const ToolInput& input = {}) {
    return RunTool(AUTHEN_WORDSUM, arguments, folder, input);
}

ToolInput Fed(const std::string& bytes, std::size_t pieceBytes = 4096) {
    ToolInput input;
    input.bytes = bytes;
    input.pieceBytes = pieceBytes;
    return input;
}

// The sum on the last line of wordsum's output.
std::string LastSum(const std::string& output) {
    const std::size_t lineEnd = output.rfind('\n', output.size() - 2);
    const std::string line = output.substr(lineEnd == std::string::npos ? 0 : lineEnd + 1);
    return line.substr(0, line.find(' '));
}

// Standard input, fed in pieces that are not 1024 bytes, gives the sum of the same bytes in a file:
// around the piece size, and after a file whose read left bytes in the shared buffer.
TEST(WordsumStandardInput, GivesTheSumOfTheSameBytesInAFile) {
    TempFolder folder;
    WriteFileBytes(folder / "FOUR", "ABCD");
    const struct Case {
        std::size_t size;
        std::size_t pieceBytes;
        bool afterFour;  // FOUR is summed first in the same run
    } cases[] = {{0, 7, false},       {1, 7, true},       {5, 2, true},
                 {1023, 100, false},  {1024, 333, false}, {1025, 333, true},
                 {3077, 1000, false}, {3077, 4096, true}, {70001, 8191, false}};
    for (const Case& c : cases) {
        const std::string label =
            std::to_string(c.size) + " bytes in pieces of " + std::to_string(c.pieceBytes);
        SCOPED_TRACE(label + (c.afterFour ? ", after FOUR" : ""));
        const std::string bytes = Cycling(c.size, static_cast<unsigned>(c.size));
        WriteFileBytes(folder / "SAME", bytes);
        std::vector<std::string> names = {"SAME"};
        std::vector<std::string> fromInput = {"-"};
        if (c.afterFour) {
            names.insert(names.begin(), "FOUR");
            fromInput.insert(fromInput.begin(), "FOUR");
        }
        const ToolRun file = Wordsum(names, folder.path());
        ASSERT_EQ(file.exitCode, 0) << file.errors;
        const std::string sum = LastSum(file.output);
        const ToolRun input = Wordsum(fromInput, folder.path(), Fed(bytes, c.pieceBytes));
        EXPECT_EQ(input.exitCode, 0) << input.errors;
        EXPECT_EQ(input.output, (c.afterFour ? "34436  FOUR\n" : "") + sum + "  -\n");
        if (!c.afterFour) {
            // No operand at all is standard input too.
            EXPECT_EQ(Wordsum({}, folder.path(), Fed(bytes, c.pieceBytes)).output, sum + "  -\n");
            // Standard input leaves the run as a file would: the sum back at 0, its bytes in the buffer.
            const ToolRun fileFirst = Wordsum({"SAME", "FOUR"}, folder.path());
            const ToolRun inputFirst = Wordsum({"-", "FOUR"}, folder.path(), Fed(bytes, c.pieceBytes));
            EXPECT_EQ(inputFirst.output,
                      sum + "  -\n" + fileFirst.output.substr(fileFirst.output.find('\n') + 1));
        }
    }
}

// Standard input that cannot be read, a name that DOS cannot be given, and an entry that is not a
// file end the run where they stand, after the sums before them.
TEST(WordsumSums, StopAtInputThatCannotBeReadOrANameTooLong) {
    TempFolder folder;
    WriteFileBytes(folder / "FOUR", "ABCD");
    // DOS refuses what is neither a file nor a folder as it refuses a file it may not read.
    ASSERT_EQ(::mkfifo((folder / "PIPE").c_str(), 0600), 0);
    // A name too long for DOS is shown by its start, however long.
    const std::string longName(4096, 'N');
    const std::string longerName(65537, 'q');
    ToolInput fromFolder;
    fromFolder.inputPath = folder.path();
    const struct Case {
        std::vector<std::string> arguments;
        std::string errors;
        const char* failing = nullptr;  // the failing call (shims/failing_calls.cpp), if any
    } cases[] = {
        {{"FOUR", "-", "FOUR"}, "wordsum: -: Is a directory\n"},
        {{"FOUR", longName, "FOUR"}, "wordsum: " + std::string(64, 'N') + "...: name too long\n"},
        {{"FOUR", longerName}, "wordsum: " + std::string(64, 'q') + "...: name too long\n"},
        // The longest name shown whole, in a message of many times the room wordsum builds it in.
        {{"FOUR", longName.substr(1)}, "wordsum: " + longName.substr(1) + ": No such file or directory\n"},
        {{"FOUR", "PIPE", "FOUR"}, "wordsum: PIPE: Permission denied\n"},
        {{"FOUR", "FOUR", "FOUR"}, "wordsum: FOUR: Too many open files\n", "open:1"},
        // A refusal that DOS gives no meaning of its own keeps DOS's words.
        {{"FOUR", "FOUR", "FOUR"}, "wordsum: FOUR: refused by DOS\n", "open_eio:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errors.substr(0, 20));
        std::optional<Preloaded> failing;
        if (c.failing != nullptr) failing.emplace(AUTHEN_FAILING_CALLS, "AUTHEN_FAIL", c.failing);
        const ToolRun run = Wordsum(c.arguments, folder.path(), fromFolder);
        EXPECT_EQ(run.output, "34436  FOUR\n");
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(run.exitCode, 1);
    }
}

struct CheckCase {
    const char* what;
    std::vector<std::string> arguments;
    std::string sums;  // CHECK.SUM, or standard input
    std::string output;
    std::string errors;
    int exitCode;
};

// Files whose sums depend on the run: ONE's word takes its high byte from FOUR when FOUR comes first.
void WriteRunFiles(const std::string& folder) {
    WriteFileBytes(folder + "/FOUR", "ABCD");            // 0x4241 + 0x4443 = 34436
    WriteFileBytes(folder + "/ONE", "\x05");             // 5 first in a run, 16901 after FOUR
    WriteFileBytes(folder + "/name with blanks", "AB");  // 16961
}

// Splits `words` at blanks.
std::vector<std::string> Words(const std::string& words) {
    std::vector<std::string> split;
    std::size_t at = 0;
    while (at < words.size()) {
        const std::size_t end = std::min(words.find(' ', at), words.size());
        if (end > at) split.push_back(words.substr(at, end - at));
        at = end + 1;
    }
    return split;
}

// The cases WORDSUM.EXE answers alike.
TEST(WordsumCheck, ChecksEachListedFileAndCountsEachImproperLine) {
    for (const WordsumCheckCase& c : WordsumCheckCases(kHostOpenReasons)) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        WriteHostCheckCaseFiles(folder.path());
        WriteFileBytes(folder / "CHECK.SUM", c.sums);
        std::vector<std::string> arguments = Words("-c " + c.options + " CHECK.SUM");
        const ToolRun run = Wordsum(arguments, folder.path());
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(run.exitCode, c.exitCode);
    }
}

// What the host alone has: its options, standard input, names DOS cannot give.
TEST(WordsumCheck, OptionsStandardInputAndHostNames) {
    const std::string warning1 = "wordsum: WARNING: 1 computed checksum did NOT match\n";
    const CheckCase cases[] = {
        {"--quiet shows only failures",
         {"-c", "--quiet", "CHECK.SUM"},
         "34436  FOUR\n5  ONE\n16961  name with blanks\n",
         "ONE: FAILED\n",
         warning1,
         1},
        {"--quiet when all match", {"--quiet", "-c", "CHECK.SUM"}, "34436  FOUR\n16901  ONE\n", "", "", 0},
        {"--status shows nothing", {"-c", "--status", "CHECK.SUM"}, "34436  FOUR\n5  ONE\nbad\n", "", "", 1},
        {"--status is not undone by a later --quiet",
         {"-c", "--status", "--quiet", "CHECK.SUM"},
         "34436  FOUR\n5  ONE\n",
         "",
         "",
         1},
        {"--status still names what stopped the run",
         {"-c", "--status", "CHECK.SUM"},
         "1  GONE\n",
         "",
         "wordsum: GONE: No such file or directory\n",
         1},
        {"--status still says that nothing was checked",
         {"-c", "--status", "CHECK.SUM"},
         "# nothing\n",
         "",
         "wordsum: CHECK.SUM: no properly formatted checksum lines found\n",
         1},
        {"--status with -w names no line",
         {"-c", "-w", "--status", "CHECK.SUM"},
         "34436  FOUR\nbad\n",
         "",
         "",
         0},
        {"--quiet with -w names the line",
         {"-c", "-w", "--quiet", "CHECK.SUM"},
         "34436  FOUR\nbad\n",
         "",
         "wordsum: CHECK.SUM: 2: improperly formatted checksum line\n"
         "wordsum: WARNING: 1 line is improperly formatted\n",
         0},
        {"a folder cannot be read",
         {"-c", "CHECK.SUM"},
         "0  .\n",
         ".: FAILED open or read\n",
         "wordsum: .: Is a directory\nwordsum: WARNING: 1 listed file could not be read\n",
         1},
        {"a missing folder is a missing file",
         {"-c", "CHECK.SUM"},
         "0  NO/FOUR\n",
         "NO/FOUR: FAILED open or read\n",
         "wordsum: NO/FOUR: No such file or directory\nwordsum: WARNING: 1 listed file could not be read\n",
         1},
        {"tagged lines, as md5sum --tag writes them, read without an option",
         {"-c", "CHECK.SUM"},
         "WORDSUM (FOUR) = 34436\n\t\\WORDSUM (O\\x4eE)  =\t16901\nWORDSUM(name with blanks)=16961\n"
         "WORDSUM (x) (FOUR) = -1\n",
         "FOUR: OK\nONE: OK\nname with blanks: OK\nx) (FOUR: FAILED open or read\n",
         "wordsum: 'x) (FOUR': No such file or directory\n"
         "wordsum: WARNING: 1 listed file could not be read\n",
         1},
        {"improperly formatted tagged lines",
         {"-c", "-w", "CHECK.SUM"},
         "WORDSUM () = 1\nWORDSUM (FOUR) = \nWORDSUM (FOUR) 34436\nWORDSUM (FOUR = 34436\n"
         "WORDSUM  (FOUR) = 34436\nWORDSUM (FOUR) = 34436 \nWORDSUM (FOUR) = 2147483648\nWORDSUMS (FOUR) = "
         "1\n"
         "\\WORDSUM (F\\q) = 1\nwordsum (FOUR) = 34436\nWORDSUM (FOUR) = 34436\n",
         "FOUR: OK\n",
         "wordsum: CHECK.SUM: 1: improperly formatted checksum line\n"
         "wordsum: CHECK.SUM: 2: improperly formatted checksum line\n"
         "wordsum: CHECK.SUM: 3: improperly formatted checksum line\n"
         "wordsum: CHECK.SUM: 4: improperly formatted checksum line\n"
         "wordsum: CHECK.SUM: 5: improperly formatted checksum line\n"
         "wordsum: CHECK.SUM: 6: improperly formatted checksum line\n"
         "wordsum: CHECK.SUM: 7: improperly formatted checksum line\n"
         "wordsum: CHECK.SUM: 8: improperly formatted checksum line\n"
         "wordsum: CHECK.SUM: 9: improperly formatted checksum line\n"
         "wordsum: CHECK.SUM: 10: improperly formatted checksum line\n"
         "wordsum: WARNING: 10 lines are improperly formatted\n",
         0},
        {"the sums from standard input", {"-c"}, "34436  FOUR\n", "FOUR: OK\n", "", 0},
        {"--strict counts the lines of every sums file",
         {"-c", "--strict", "CHECK.SUM", "-"},
         "34436  FOUR\nx\n",
         "FOUR: OK\nFOUR: OK\n",
         "wordsum: WARNING: 1 line is improperly formatted\nwordsum: WARNING: 1 line is improperly "
         "formatted\n",
         1},
        {"the sums from -", {"-c", "-"}, "16961  name with blanks\n", "name with blanks: OK\n", "", 0},
        {"each sums file is a run of its own",
         {"-c", "CHECK.SUM", "-"},
         "34436  FOUR\n",
         "FOUR: OK\nFOUR: OK\n",
         "",
         0},
        {"a sums file that is missing, named as the shell would quote it",
         {"-c", "NO:NE.SUM"},
         "",
         "",
         "wordsum: 'NO:NE.SUM': No such file or directory\n",
         1},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        WriteRunFiles(folder.path());
        WriteFileBytes(folder / "CHECK.SUM", c.sums);
        const ToolRun run = Wordsum(c.arguments, folder.path(), Fed(c.sums));
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(run.exitCode, c.exitCode);
    }
}

// A file the user may not read is refused in the system's words, in either mode; root reads it.
TEST(WordsumCheck, AFileThatMayNotBeReadIsRefusedInTheSystemsWords) {
    TempFolder folder;
    WriteFileBytes(folder / "FOUR", "ABCD");
    WriteFileBytes(folder / "CHECK.SUM", "34436  FOUR\n");
    std::filesystem::permissions(folder / "FOUR", std::filesystem::perms::none);
    const bool root = ::geteuid() == 0;
    const ToolRun sums = Wordsum({"FOUR"}, folder.path());
    const ToolRun check = Wordsum({"-c", "CHECK.SUM"}, folder.path());
    if (root) {
        EXPECT_EQ(sums.output, "34436  FOUR\n");
        EXPECT_EQ(check.output, "FOUR: OK\n");
    } else {
        EXPECT_EQ(sums.errors, "wordsum: FOUR: Permission denied\n");
        EXPECT_EQ(check.output, "FOUR: FAILED open or read\n");
        EXPECT_EQ(check.errors,
                  "wordsum: FOUR: Permission denied\nwordsum: WARNING: 1 listed file could not be read\n");
    }
    EXPECT_EQ(sums.exitCode, root ? 0 : 1);
    EXPECT_EQ(check.exitCode, root ? 0 : 1);
}

// Names given as arguments: a sum line that shows one with a control byte or a backslash is escaped,
// a message quotes it for the shell, and the check reads every escaped line back.
TEST(WordsumNames, NoControlByteReachesEitherStreamRawAndTheCheckReadsTheLinesBack) {
    TempFolder folder;
    WriteHostCheckCaseFiles(folder.path());
    const std::string names[] = {"E\x1B]0;T\aX", "C\rR", "L\nF", "B\x7F", "it's"};
    for (const std::string& name : names) WriteFileBytes(folder / name, "AB");
    std::vector<std::string> arguments(std::begin(names), std::end(names));
    arguments.insert(arguments.begin(), "SUB\\F");
    const ToolRun sums = Wordsum(arguments, folder.path());
    EXPECT_EQ(sums.output,
              "\\16961  SUB\\\\F\n\\16961  E\\x1B]0;T\\x07X\n\\16961  C\\rR\n\\16961  L\\nF\n"
              "\\16961  B\\x7F\n16961  it's\n");
    EXPECT_EQ(sums.exitCode, 0) << sums.errors;
    WriteFileBytes(folder / "CHECK.SUM", sums.output);
    const ToolRun check = Wordsum({"-c", "CHECK.SUM"}, folder.path());
    EXPECT_EQ(check.output,
              "\\SUB\\\\F: OK\n\\E\\x1B]0;T\\x07X: OK\n\\C\\rR: OK\n\\L\\nF: OK\n"
              "\\B\\x7F: OK\nit's: OK\n");
    EXPECT_EQ(check.errors, "");

    const struct Missing {
        std::string name;
        const char* quoted;
    } missing[] = {
        {"plain.name-1_%+,]@", "plain.name-1_%+,]@"},
        {"", "''"},
        {"a b", "'a b'"},
        {"it's a", "\"it's a\""},
        {"it's$", "'it'\\''s$'"},
        {"\x1B[2J", "''$'\\033''[2J'"},
        {"\t\x01\x1F", "''$'\\t\\001\\037'"},
        {"x\x1B'y", "'x'$'\\033'\\''y'"},
        {"#a~", "'#a~'"},
        {"a#~", "a#~"},
        {"{", "'{'"},
        {"{a}", "{a}"},
        {"\xC4\x80", "\xC4\x80"},
    };
    for (const Missing& m : missing) {
        SCOPED_TRACE(m.quoted);
        const ToolRun run = Wordsum({"FOUR", "--", m.name}, folder.path());
        EXPECT_EQ(run.errors, "wordsum: " + std::string(m.quoted) + ": No such file or directory\n");
    }
}

// On the host a name is its bytes, as for md5sum: every byte but '/' names a file of those bytes,
// alone, doubled, at a name's start, middle or end, and wordsum -c finds each of them again. Each file
// holds one word of its own, so a sum shows which file was read.
TEST(WordsumNames, EveryByteButTheSlashIsAByteOfTheNameAndTheCheckFindsItAgain) {
    TempFolder folder;
    std::vector<std::string> names;
    for (int byte = 1; byte <= 255; ++byte) {
        if (byte == '/') continue;
        const std::string one(1, static_cast<char>(byte));
        const std::string two = one + one;
        for (const std::string& part : {one, two}) {
            names.push_back(part + "start");
            names.push_back("mid" + part + "dle");
            names.push_back("end" + part);
            // "." and ".." are folders, and "-" is standard input.
            if (part != "." && part != ".." && part != "-") names.push_back(part);
        }
    }
    std::vector<std::string> arguments = {"--"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto word = static_cast<unsigned>(i + 1);
        WriteFileBytes(folder / names[i],
                       std::string{static_cast<char>(word & 0xFF), static_cast<char>(word >> 8)});
        arguments.push_back(names[i]);
    }
    const ToolRun sums = Wordsum(arguments, folder.path());
    ASSERT_EQ(sums.exitCode, 0) << sums.errors;
    std::size_t at = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::size_t end = sums.output.find('\n', at);
        ASSERT_NE(end, std::string::npos) << "no line for name " << i + 1;
        const std::string line = sums.output.substr(at, end - at);
        const std::size_t sumStart = line[0] == '\\' ? 1 : 0;
        EXPECT_EQ(line.substr(sumStart, line.find(' ') - sumStart), std::to_string(i + 1)) << line;
        at = end + 1;
    }
    EXPECT_EQ(at, sums.output.size());
    WriteFileBytes(folder / "CHECK.SUM", sums.output);
    const ToolRun check = Wordsum({"-c", "CHECK.SUM"}, folder.path());
    EXPECT_EQ(check.exitCode, 0);
    EXPECT_EQ(check.errors, "");
    std::size_t verdicts = 0;
    for (std::size_t line = 0; (line = check.output.find(": OK\n", line)) != std::string::npos; line += 5) {
        ++verdicts;
    }
    EXPECT_EQ(verdicts, names.size());
}

TEST(WordsumOptions, HelpVersionEndOfOptionsAndMisuse) {
    TempFolder folder;
    WriteFileBytes(folder / "-c", "AB");
    WriteFileBytes(folder / "FOUR", "ABCD");
    const ToolRun help = Wordsum({"FOUR", "--help"}, folder.path());
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option : {"-b, --binary", "-c, --check", "--tables", "--tag", "-t, --text", "-z, --zero",
                               "--quiet", "--status", "--strict", "-w, --warn", "--help", "--version",
                               "  --  ", "--ignore-missing is not offered"}) {
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    }
    std::size_t lineStart = 0;
    for (std::size_t end; (end = help.output.find('\n', lineStart)) != std::string::npos;
         lineStart = end + 1) {
        EXPECT_LE(end - lineStart, 80u) << help.output.substr(lineStart, end - lineStart);
    }
    EXPECT_EQ(Wordsum({"-h"}, folder.path()).output, help.output);
    const ToolRun version = Wordsum({"--version"}, folder.path());
    EXPECT_EQ(version.output, ExpectedVersionText("wordsum"));
    EXPECT_EQ(version.exitCode, 0);
    const ToolRun ended = Wordsum({"FOUR", "--", "-c", "--help"}, folder.path());
    EXPECT_EQ(ended.output, "34436  FOUR\n16961  -c\n");
    EXPECT_EQ(ended.errors, "wordsum: --help: No such file or directory\n");
    EXPECT_EQ(ended.exitCode, 1);

    const std::string tryHelp = "Try 'wordsum --help' for more information.\n";
    const struct Misuse {
        std::vector<std::string> arguments;
        std::string errors;
    } misuses[] = {
        {{"--sum", "FOUR"}, "wordsum: --sum: unknown option (wordsum --help lists them)\n"},
        {{"-x", "FOUR"}, "wordsum: -x: unknown option (wordsum --help lists them)\n"},
        // A short option is named alone, wherever it stands in its group and whatever comes before.
        {{"-bq", "FOUR"}, "wordsum: -q: unknown option (wordsum --help lists them)\n"},
        {{"--tag", "-xb", "FOUR"}, "wordsum: -x: unknown option (wordsum --help lists them)\n"},
        {{"--help=x", "FOUR"}, "wordsum: '--help=x': unknown option (wordsum --help lists them)\n"},
        {{"-c", "--ignore-missing", "FOUR"},
         "wordsum: --ignore-missing: not offered: the sums after a missing file are sums of a run that read "
         "it\n"},
        {{"--quiet", "FOUR"},
         "wordsum: the --quiet option is meaningful only when verifying checksums\n" + tryHelp},
        {{"--status", "FOUR"},
         "wordsum: the --status option is meaningful only when verifying checksums\n" + tryHelp},
        {{"FOUR", "--strict", "-w"},
         "wordsum: the --strict option is meaningful only when verifying checksums\n" + tryHelp},
        {{"-w", "--tables", "FOUR"},
         "wordsum: the --warn option is meaningful only when verifying checksums\n" + tryHelp},
        {{"-c", "-b", "FOUR"},
         "wordsum: the --binary and --text options are meaningless when verifying checksums\n" + tryHelp},
        {{"--text", "-c", "FOUR"},
         "wordsum: the --binary and --text options are meaningless when verifying checksums\n" + tryHelp},
        {{"-c", "--tag", "FOUR"},
         "wordsum: the --tag option is meaningless when verifying checksums\n" + tryHelp},
        {{"-cz", "FOUR"}, "wordsum: the --zero option is not supported when verifying checksums\n" + tryHelp},
        {{"--tag", "-t", "FOUR"}, "wordsum: --tag does not support --text mode\n" + tryHelp},
        {{"-c", "--tables", "FOUR"}, "wordsum: --check: --tables: only one of them at a time\n"},
        {{"--tables"}, "wordsum: --tables: no PROGRAM given (wordsum --help shows how)\n"},
    };
    for (const Misuse& m : misuses) {
        SCOPED_TRACE(m.arguments[0] + " " + m.arguments[1 % m.arguments.size()]);
        const ToolRun run = Wordsum(m.arguments, folder.path());
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, m.errors);
        EXPECT_EQ(run.exitCode, 1);
    }
}

// md5sum's forms of a sum line, each read back by -c (but -z's, whose names are raw): '*' with -b,
// the tagged form with --tag, NUL line ends with -z; --tables writes them too.
TEST(WordsumOptions, WritesMd5sumsFormsOfASumLine) {
    TempFolder folder;
    WriteFileBytes(folder / "FOUR", "ABCD");
    WriteFileBytes(folder / "a\nb", "AB");
    WriteFileBytes(folder /
                       "c\x1B"
                       "d",
                   "\x05");
    // Lines each ended by NUL.
    const auto ended = [](std::initializer_list<const char*> lines) {
        std::string text;
        for (const char* line : lines) text += std::string(line) + '\0';
        return text;
    };
    const struct Form {
        std::vector<std::string> options;
        std::string output;
    } forms[] = {
        {{}, "34436  FOUR\n\\16961  a\\nb\n\\16901  c\\x1Bd\n"},
        {{"-t"}, "34436  FOUR\n\\16961  a\\nb\n\\16901  c\\x1Bd\n"},
        {{"-b"}, "34436 *FOUR\n\\16961 *a\\nb\n\\16901 *c\\x1Bd\n"},
        {{"--binary", "--text"}, "34436  FOUR\n\\16961  a\\nb\n\\16901  c\\x1Bd\n"},
        {{"-t", "-b"}, "34436 *FOUR\n\\16961 *a\\nb\n\\16901 *c\\x1Bd\n"},
        {{"-t", "--tag"}, "WORDSUM (FOUR) = 34436\n\\WORDSUM (a\\nb) = 16961\n\\WORDSUM (c\\x1Bd) = 16901\n"},
        {{"--tag"}, "WORDSUM (FOUR) = 34436\n\\WORDSUM (a\\nb) = 16961\n\\WORDSUM (c\\x1Bd) = 16901\n"},
        {{"--tag", "-b"}, "WORDSUM (FOUR) = 34436\n\\WORDSUM (a\\nb) = 16961\n\\WORDSUM (c\\x1Bd) = 16901\n"},
        {{"-z"},
         ended({"34436  FOUR", "16961  a\nb",
                "16901  c\x1B"
                "d"})},
        {{"-z", "-b"},
         ended({"34436 *FOUR", "16961 *a\nb",
                "16901 *c\x1B"
                "d"})},
        {{"--zero", "--tag"},
         ended({"WORDSUM (FOUR) = 34436", "WORDSUM (a\nb) = 16961",
                "WORDSUM (c\x1B"
                "d) = 16901"})},
    };
    for (const Form& form : forms) {
        std::vector<std::string> arguments = form.options;
        SCOPED_TRACE(testing::PrintToString(arguments));
        for (const char* name : {"FOUR", "a\nb",
                                 "c\x1B"
                                 "d"})
            arguments.push_back(name);
        const ToolRun sums = Wordsum(arguments, folder.path());
        EXPECT_EQ(sums.output, form.output);
        EXPECT_EQ(sums.errors, "");
        EXPECT_EQ(sums.exitCode, 0);
        if (sums.output.find('\0') == std::string::npos) {
            WriteFileBytes(folder / "CHECK.SUM", sums.output);
            const ToolRun check = Wordsum({"-c", "CHECK.SUM"}, folder.path());
            EXPECT_EQ(check.output, "FOUR: OK\n\\a\\nb: OK\n\\c\\x1Bd: OK\n");
            EXPECT_EQ(check.exitCode, 0) << check.errors;
        }
    }
    // The tables are lines of a sums file in each form.
    const ToolRun plain = Wordsum({"--tables", AUTHEN_DEMO_CHECKER}, folder.path());
    const ToolRun tagged = Wordsum({"--tables", "--tag", "-z", AUTHEN_DEMO_CHECKER}, folder.path());
    ASSERT_NE(plain.output.find('\n'), std::string::npos);
    ASSERT_EQ(plain.exitCode, 0) << plain.errors;
    std::string expected;
    for (std::size_t at = 0, end; (end = plain.output.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = plain.output.substr(at, end - at);
        const std::size_t blanks = line.find("  ");
        expected += "WORDSUM (" + line.substr(blanks + 2) + ") = " + line.substr(0, blanks) + '\0';
    }
    EXPECT_EQ(tagged.output, expected);
}

// md5sum, from coreutils, beside wordsum: the same sums-file shapes and the same misuses give the same
// lines, messages and exit status, but for the sums themselves, the tag, the program's name and
// "MD5 " in a line's complaint.
class WordsumAsMd5sum : public testing::Test {
protected:
    static constexpr char kMd5sum[] = "/usr/bin/md5sum";

    void SetUp() override {
        if (!std::filesystem::exists(kMd5sum)) GTEST_SKIP() << "no " << kMd5sum;
        for (const auto& [name, bytes] : kFiles) WriteFileBytes(folder_ / name, bytes);
    }

    // `shape` with each "{NAME}" as NAME's sum, "{X}" as a wrong sum and "{T}" as the tag, in
    // md5sum's forms or wordsum's.
    std::string Filled(const std::string& shape, bool md5) {
        std::string text;
        for (std::size_t at = 0; at < shape.size();) {
            if (shape[at] != '{') {
                text += shape[at++];
                continue;
            }
            const std::size_t end = shape.find('}', at);
            const std::string name = shape.substr(at + 1, end - at - 1);
            at = end + 1;
            if (name == "T") {
                text += md5 ? "MD5" : "WORDSUM";
            } else if (name == "X") {
                text += md5 ? std::string(32, '0') : "1";
            } else {
                text += Sum(name, md5);
            }
        }
        return text;
    }

    // The sum of a file of kFiles, as each program prints it.
    std::string Sum(const std::string& name, bool md5) {
        const ToolRun run = RunTool(md5 ? kMd5sum : AUTHEN_WORDSUM, {"-z", name}, folder_.path());
        return run.output.substr(0, run.output.find(' '));
    }

    // md5sum's messages in wordsum's words.
    static std::string AsWordsum(std::string text) {
        // md5sum names itself as it was started.
        const std::pair<const char*, const char*> words[] = {
            {kMd5sum, "wordsum"}, {"md5sum", "wordsum"}, {"formatted MD5 checksum", "formatted checksum"}};
        for (const auto& [from, to] : words) {
            for (std::size_t at; (at = text.find(from)) != std::string::npos;)
                text.replace(at, std::strlen(from), to);
        }
        return text;
    }

    // Both programs run with `arguments` (CHECK.SUM holding `shape` filled for each), and agree.
    void ExpectAlike(const std::vector<std::string>& arguments, const std::string& shape = "") {
        SCOPED_TRACE(testing::PrintToString(arguments) + " " + testing::PrintToString(shape));
        WriteFileBytes(folder_ / "CHECK.SUM", Filled(shape, true));
        const ToolRun md5 = RunTool(kMd5sum, arguments, folder_.path());
        WriteFileBytes(folder_ / "CHECK.SUM", Filled(shape, false));
        const ToolRun words = RunTool(AUTHEN_WORDSUM, arguments, folder_.path());
        std::string md5Output = md5.output;
        for (const auto& [name, bytes] : kFiles) {
            const std::string hex = Sum(name, true);
            for (std::size_t at; (at = md5Output.find(hex)) != std::string::npos;)
                md5Output.replace(at, hex.size(), Sum(name, false));
        }
        for (std::size_t at; (at = md5Output.find("MD5 (")) != std::string::npos;)
            md5Output.replace(at, 3, "WORDSUM");
        EXPECT_EQ(words.output, md5Output);
        EXPECT_EQ(words.errors, AsWordsum(md5.errors));
        EXPECT_EQ(words.exitCode, md5.exitCode);
    }

    // Even lengths, so that no sum depends on the files before it.
    const std::pair<const char*, const char*> kFiles[3] = {
        {"FOUR", "ABCD"}, {"TWO", "AB"}, {"a\nb", "ABCDEF"}};
    TempFolder folder_;
};

TEST_F(WordsumAsMd5sum, ChecksTheSameShapesOfSumsFilesAlike) {
    const struct Shape {
        std::vector<std::string> options;
        std::string sums;
    } shapes[] = {
        {{}, "{FOUR}  FOUR\n{TWO}  TWO\n"},
        {{}, "{FOUR}  FOUR\r\n{TWO} *TWO\r\n"},
        {{}, "{T} (FOUR) = {FOUR}\n{TWO}  TWO\n"},
        {{}, "\\{a\nb}  a\\nb\n\\{T} (a\\nb) = {a\nb}\n"},
        {{}, "# a comment\n\n{FOUR}  FOUR\n"},
        {{"-w"}, " \t{FOUR}\t FOUR\n\t{TWO} *TWO\n {FOUR}\t*FOUR\n \\{a\nb}  a\\nb\n \t{T} (TWO) = {TWO}\n"},
        // (After a plain line first: md5sum takes a first line of one blank as BSD md5 -r's form.)
        {{"-w"}, "{FOUR}  FOUR\n{FOUR} \tFOUR\n{FOUR} FOUR\n #\n \n\t\n"},
        {{}, "{X}  FOUR\n{TWO}  TWO\n"},
        {{}, "{X}  FOUR\n{X}  TWO\n"},
        {{}, "{FOUR}  FOUR\n{X}  GONE\n"},
        {{}, "{FOUR}  FOUR\n{X}  .\n"},
        {{}, "{FOUR}  FOUR\nbad\n\n{FOUR} FOUR\n"},
        {{"-w"}, "{FOUR}  FOUR\nbad\n\n{FOUR} FOUR\n"},
        {{"--warn", "--strict"}, "{FOUR}  FOUR\nbad\n"},
        {{"--strict"}, "{FOUR}  FOUR\n"},
        {{"-w"}, "{X}  TWO\nbad\n{FOUR}  FOUR\n{X}  GONE\n"},
        {{"--quiet"}, "{X}  TWO\nbad\n{FOUR}  FOUR\n"},
        {{"--status"}, "{X}  TWO\nbad\n{FOUR}  FOUR\n"},
        {{"--status"}, "{FOUR}  FOUR\nbad\n"},
        {{}, "bad\n"},
        {{"-w"}, "bad\n# c\n"},
        {{"--status"}, "#\n"},
        {{}, ""},
    };
    for (const Shape& shape : shapes) {
        std::vector<std::string> arguments = {"-c"};
        arguments.insert(arguments.end(), shape.options.begin(), shape.options.end());
        arguments.push_back("CHECK.SUM");
        ExpectAlike(arguments, shape.sums);
    }
    ExpectAlike({"-c", "NO.SUM"});
}

// (A missing FILE in the sums mode ends wordsum's run, where md5sum goes on: the sums after it would
// be those of another run.)
TEST_F(WordsumAsMd5sum, WritesTheSameFormsAndRefusesTheSameMisuses) {
    const std::vector<std::string> runs[] = {
        {"FOUR", "a\nb"},
        {"-b", "FOUR", "a\nb"},
        {"-t", "FOUR", "a\nb"},
        {"--tag", "FOUR", "a\nb"},
        {"--tag", "-b", "FOUR", "a\nb"},
        {"-z", "FOUR", "a\nb"},
        {"-bz", "FOUR", "a\nb"},
        {"--zero", "--tag", "FOUR", "a\nb"},
        {"-c", "-b", "FOUR"},
        {"-c", "--text", "FOUR"},
        {"-c", "--tag", "FOUR"},
        {"-c", "-z", "FOUR"},
        {"--strict", "FOUR"},
        {"-w", "FOUR"},
        {"--quiet", "FOUR"},
        {"--status", "FOUR"},
        {"--tag", "-t", "FOUR"},
        {"-b", "-t", "FOUR"},
        {"-t", "--tag", "FOUR"},
        {"--tag", "-t", "-b", "FOUR"},
        {"-c", "--tag", "-t", "FOUR"},
        {"-c", "-z", "--tag", "-b", "FOUR"},
        {"-c", "--strict", "--tag", "-t", "FOUR"},
        {"--strict", "-z", "FOUR"},
    };
    for (const std::vector<std::string>& arguments : runs) ExpectAlike(arguments);
}

// The output held so far goes out before each message, so that one stream shows them in run order.
TEST(WordsumOutput, AMessageComesAfterTheLinesBeforeIt) {
    TempFolder folder;
    WriteFileBytes(folder / "FOUR", "ABCD");
    WriteFileBytes(folder / "CHECK.SUM", "34436  FOUR\n0  GONE\n");
    ToolInput together;
    together.errorsToOutput = true;
    EXPECT_EQ(Wordsum({"FOUR", "GONE"}, folder.path(), together).output,
              "34436  FOUR\nwordsum: GONE: No such file or directory\n");
    EXPECT_EQ(Wordsum({"-c", "CHECK.SUM"}, folder.path(), together).output,
              "FOUR: OK\nwordsum: GONE: No such file or directory\nGONE: FAILED open or read\n"
              "wordsum: WARNING: 1 listed file could not be read\n");
    // A run that cannot start after one that did.
    WriteFileBytes(folder / "OK.SUM", "34436  FOUR\n");
    const std::string tables = Wordsum({"--tables", AUTHEN_DEMO_CHECKER}, folder.path()).output;
    const Preloaded secondForkFails(AUTHEN_FAILING_CALLS, "AUTHEN_FAIL", "fork:1");
    EXPECT_EQ(Wordsum({"-c", "OK.SUM", "OK.SUM"}, folder.path(), together).output,
              "FOUR: OK\nwordsum: cannot start the sum: Resource temporarily unavailable\n");
    EXPECT_EQ(Wordsum({"--tables", AUTHEN_DEMO_CHECKER, AUTHEN_DEMO_CHECKER}, folder.path(), together).output,
              tables + "wordsum: cannot start the decoding: Resource temporarily unavailable\n");
}

// Output of more than wordsum holds before it writes comes out whole: a byte past a full buffer,
// which leaves a last write of one byte, and several buffers.
TEST(WordsumOutput, LinesPastTheOutputBufferComeOutWhole) {
    TempFolder folder;
    WriteFileBytes(folder / "FOUR", "ABCD");
    WriteFileBytes(folder / "FOURS", "ABCD");
    // 673 lines of 12 bytes and 9 of 13 make 8193 bytes.
    for (const std::size_t twelves : {673u, 2000u}) {
        std::vector<std::string> names(twelves, "FOUR");
        names.insert(names.end(), 9, "FOURS");
        std::string expected;
        for (const std::string& name : names) expected += "34436  " + name + "\n";
        SCOPED_TRACE(std::to_string(expected.size()) + " bytes");
        const ToolRun run = Wordsum(names, folder.path());
        EXPECT_TRUE(run.output == expected) << run.output.size();
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(run.exitCode, 0);
    }
}

// md5sum works with standard input, output and error and one descriptor more; so does wordsum in each
// of its modes, a sums file and a program included. Started with standard input closed, the first
// file it opens takes descriptor 0, and is read as any other.
TEST(WordsumDescriptors, EveryModeWorksWithOneDescriptorBesidesTheStandardStreams) {
    TempFolder folder;
    WriteRunFiles(folder.path());
    WriteFileBytes(folder / "CHECK.SUM", "34436  FOUR\n16901  ONE\n");
    const std::vector<std::string> runs[] = {
        {"FOUR", "ONE"},
        {"FOUR", "-"},
        {"-c", "CHECK.SUM"},
        {"-c", "-"},
        {"--tables", AUTHEN_DEMO_CHECKER},
        // Each file is given back its descriptor before the next is opened.
        {"-c", "CHECK.SUM", "CHECK.SUM"},
        {"--tables", AUTHEN_DEMO_CHECKER, AUTHEN_TEST_CHECKER}};
    for (const std::vector<std::string>& arguments : runs) {
        SCOPED_TRACE(arguments[0] + " " + arguments[1]);
        const ToolInput input = Fed("34436  FOUR\n");
        ToolInput fewDescriptors = input;
        fewDescriptors.openFiles = 4;
        const ToolRun plain = Wordsum(arguments, folder.path(), input);
        ASSERT_EQ(plain.exitCode, 0) << plain.errors;
        const ToolRun few = Wordsum(arguments, folder.path(), fewDescriptors);
        EXPECT_EQ(few.output, plain.output);
        EXPECT_EQ(few.errors, "");
        EXPECT_EQ(few.exitCode, 0);
        if (arguments[1] != "-") {
            std::vector<std::string> closing = {"-c", "exec \"$0\" \"$@\" <&-", AUTHEN_WORDSUM};
            closing.insert(closing.end(), arguments.begin(), arguments.end());
            const ToolRun closed = RunTool("/bin/sh", closing, folder.path());
            EXPECT_EQ(closed.output, plain.output);
            EXPECT_EQ(closed.errors, "");
            EXPECT_EQ(closed.exitCode, 0);
        }
    }
}

// A child that cannot be set up or started is named as the cause, not taken for a file's failure.
TEST(WordsumMessages, ARunThatCannotStartSaysSo) {
    TempFolder folder;
    WriteRunFiles(folder.path());
    WriteFileBytes(folder / "CHECK.SUM", "34436  FOUR\n16901  ONE\n");
    const struct Case {
        const char* call;
        std::vector<std::string> arguments;
        const char* errors;
    } cases[] = {
        {"memfd_create", {"FOUR", "ONE"}, "wordsum: cannot start the sum: Too many open files\n"},
        {"mmap", {"FOUR"}, "wordsum: cannot start the sum: Cannot allocate memory\n"},
        {"fork", {"FOUR"}, "wordsum: cannot start the sum: Resource temporarily unavailable\n"},
        {"memfd_create", {"-c", "CHECK.SUM"}, "wordsum: cannot start the sum: Too many open files\n"},
        {"fork", {"-c", "CHECK.SUM"}, "wordsum: cannot start the sum: Resource temporarily unavailable\n"},
        {"mmap",
         {"--tables", AUTHEN_DEMO_CHECKER},
         "wordsum: cannot start the decoding: Cannot allocate memory\n"},
        {"fork",
         {"--tables", AUTHEN_DEMO_CHECKER},
         "wordsum: cannot start the decoding: Resource temporarily unavailable\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " failing, " + c.arguments[0]);
        const Preloaded failing(AUTHEN_FAILING_CALLS, "AUTHEN_FAIL", c.call);
        const ToolRun run = Wordsum(c.arguments, folder.path());
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(run.exitCode, 1);
    }
}

// A full standard output is a failure of its own, whatever the rest of the run did.
TEST(WordsumOutput, AWriteErrorOnStandardOutputIsReported) {
    TempFolder folder;
    WriteFileBytes(folder / "FOUR", "ABCD");
    WriteFileBytes(folder / "CHECK.SUM", "34436  FOUR\n");
    const std::vector<std::string> runs[] = {
        {"FOUR"}, {"-c", "CHECK.SUM"}, {"--help"}, {"--version"}, {"--tables", AUTHEN_DEMO_CHECKER}};
    for (const std::vector<std::string>& arguments : runs) {
        SCOPED_TRACE(arguments[0]);
        ToolInput toFullDevice;
        toFullDevice.outputPath = "/dev/full";
        const ToolRun run = Wordsum(arguments, folder.path(), toFullDevice);
        EXPECT_EQ(run.errors, "wordsum: write error: No space left on device\n");
        EXPECT_EQ(run.exitCode, 1);
    }
}

}  // namespace
