// wordsum --tables over the programs this build made, over AUTHEN.SUM, and over files that hold
// streams of our own making: where the stream lies, how wide its items are, and streams that do not
// decode.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/program_run.h"
#include "tests/tool_run.h"
#include "tools/checked_file_names.h"

namespace {

constexpr const auto& kNames = kCheckedFileNames;

// wordsum -c's lines for the five files, file `failed` (1 to 5) FAILED, 0 for none.
std::string CheckLines(int failed = 0) {
    std::string lines;
    for (int j = 1; j <= kCheckedFileNameCount; ++j) {
        lines += std::string(kNames[j - 1]) + (j == failed ? ": FAILED\n" : ": OK\n");
    }
    return lines;
}

ToolRun Wordsum(const std::vector<std::string>& arguments, const std::string& folder = "/",
                const std::string& input = "", std::size_t pieceBytes = 1000) {
    ToolInput fed;
    fed.bytes = input;
    fed.pieceBytes = pieceBytes;
    return RunTool(AUTHEN_WORDSUM, arguments, folder, fed);
}

struct Program {
    const char* label;
    std::string path;
    const char* release;
};

std::vector<Program> BuiltPrograms() {
    std::vector<Program> programs = {{"host demo checker", AUTHEN_DEMO_CHECKER, AUTHEN_DEMO_RELEASE_DIR},
                                     {"host test checker", AUTHEN_TEST_CHECKER, AUTHEN_TEST_RELEASE_DIR}};
    if (std::string(AUTHEN_DOS_DIR).empty()) return programs;
    programs.push_back({"AUTHEN.EXE", AUTHEN_DOS_DIR "/AUTHEN.EXE", AUTHEN_DEMO_RELEASE_DIR});
    programs.push_back({"TESTAUTH.EXE", AUTHEN_DOS_TEST_DIR "/TESTAUTH.EXE", AUTHEN_TEST_RELEASE_DIR});
    return programs;
}

// What the tables of a program built from `release` must say: wordsum's sums of its five files, in
// run order, under the names the tables hold (the host finds files in any case, as DOS does).
std::string SumsOfRelease(const char* release) {
    std::vector<std::string> names(std::begin(kNames), std::end(kNames));
    const ToolRun run = Wordsum(names, release);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    return run.output;
}

TEST(WordsumTables, PrintTheSumsEachBuiltProgramCarriesAndCheckACopyOfItsRelease) {
    for (const Program& program : BuiltPrograms()) {
        SCOPED_TRACE(program.label);
        const std::string expected = SumsOfRelease(program.release);
        const ToolRun tables = Wordsum({"--tables", program.path});
        EXPECT_EQ(tables.output, expected);
        EXPECT_EQ(tables.errors, "");
        EXPECT_EQ(tables.exitCode, 0);
        // Through a pipe, in short pieces, the program reads the same.
        EXPECT_EQ(Wordsum({"--tables", "-"}, "/", ReadFileBytes(program.path).value()).output, expected);

        TempFolder copy;
        CopyFolderFiles(program.release, copy.path());
        WriteFileBytes(copy / "R.SUM", tables.output);
        const ToolRun intact = Wordsum({"-c", "R.SUM"}, copy.path());
        EXPECT_EQ(intact.output, CheckLines());
        EXPECT_EQ(intact.exitCode, 0) << intact.errors;
    }
}

// AUTHEN.SUM, beside AUTHEN.EXE, names the release, then holds the same lines with CR LF.
TEST(WordsumTables, AuthenSumHoldsTheTablesOfAuthenExe) {
    if (std::string(AUTHEN_DOS_DIR).empty())
        GTEST_SKIP() << "no DOS programs in this build (a build with -DAUTHEN_BUILD_DOS=ON and g++-multilib, "
                        "as the CTest stage's, runs it)";
    const std::string expected = WithCrLf(SumsOfRelease(AUTHEN_DEMO_RELEASE_DIR));
    const std::string heading = "# AUTHEN release demo\r\n";
    EXPECT_EQ(ReadFileBytes(AUTHEN_DOS_DIR "/AUTHEN.SUM"), heading + expected);
    EXPECT_EQ(WithCrLf(Wordsum({"--tables", AUTHEN_DOS_DIR "/AUTHEN.EXE"}).output), expected);
    TempFolder copy;
    CopyFolderFiles(AUTHEN_DEMO_RELEASE_DIR, copy.path());
    DamageFile(copy / kNames[3]);
    // The sums lines alone, as a wordsum that does not yet pass over the "#" line takes them.
    WriteFileBytes(copy / "R.SUM", expected);
    const ToolRun damaged = Wordsum({"-c", "R.SUM"}, copy.path());
    EXPECT_EQ(damaged.output, CheckLines(4));
    EXPECT_EQ(damaged.errors, "wordsum: WARNING: 1 computed checksum did NOT match\n");
    EXPECT_EQ(damaged.exitCode, 1);
}

// A stream as the table generator lays it out: five sums of two items each, the names' codes, 17
// lines ended by 0. `lineCode` replaces the first code of line 1 (-1: leave it), `cutAt` ends the
// stream early (0: keep it whole).
std::vector<std::int32_t> Stream(std::int32_t firstSum, int lineCode = -1, std::size_t cutAt = 0) {
    std::vector<std::int32_t> items;
    for (int j = 0; j < 5; ++j) {
        const auto sum = static_cast<std::uint32_t>(firstSum + j);
        items.push_back(static_cast<std::int16_t>(sum & 0xFFFF));
        items.push_back(static_cast<std::int16_t>(sum >> 16));
    }
    for (const char* name : kNames)
        for (const char* c = name; *c != '\0'; ++c) items.push_back(*c);
    for (int k = 1; k <= 17; ++k) {
        const std::string line = "Notice line " + std::to_string(k);
        for (char c : line) items.push_back(c);
        items.push_back(0);
    }
    if (lineCode >= 0) items[10 + 46] = lineCode;
    if (cutAt != 0) items.resize(cutAt);
    return items;
}

// `items` with item `index` made `value`.
std::vector<std::int32_t> WithItem(std::vector<std::int32_t> items, std::size_t index, std::int32_t value) {
    items[index] = value;
    return items;
}

// Each of the 17 lines as long as a notice line may be: the longest stream.
std::vector<std::int32_t> WithFullLines(std::vector<std::int32_t> items) {
    std::size_t linesStart = 10;
    for (const char* name : kNames) linesStart += std::strlen(name);
    items.resize(linesStart);
    for (int k = 1; k <= 17; ++k) {
        items.insert(items.end(), 80, 'a' + k);
        items.push_back(0);
    }
    return items;
}

// Line 1 made longer than a notice line may be.
std::vector<std::int32_t> WithLongFirstLine(std::vector<std::int32_t> items) {
    items.insert(items.begin() + 10 + 46, 81, 'x');
    return items;
}

std::string Bytes(const std::vector<std::int32_t>& items, int width) {
    std::string bytes;
    for (const std::int32_t item : items) {
        for (int b = 0; b < width; ++b)
            bytes += static_cast<char>(static_cast<std::uint32_t>(item) >> (8 * b));
    }
    return bytes;
}

std::string LinesOf(std::int32_t firstSum) {
    std::string lines;
    for (int j = 0; j < 5; ++j) lines += std::to_string(firstSum + j) + "  " + kNames[j] + "\n";
    return lines;
}

TEST(WordsumTables, TakeTheFirstStreamThatDecodesWhereverItLiesAndHoweverWideItsItems) {
    const std::string noTables = "wordsum: FILE: no check tables\n";
    // The search reads through a window of 27472 bytes that slides on once it has looked 20644 bytes
    // in: streams across either edge, and far past it.
    const struct Case {
        const char* what;
        std::string bytes;
        std::string output;
    } cases[] = {
        {"16-bit items at the start", Bytes(Stream(-2147483647 - 1), 2), LinesOf(-2147483647 - 1)},
        {"16-bit items after one byte", std::string("P") + Bytes(Stream(7), 2), LinesOf(7)},
        {"16-bit items as the window slides", std::string(20643, 'P') + Bytes(Stream(7), 2), LinesOf(7)},
        {"16-bit items just after it slid", std::string(20646, 'P') + Bytes(Stream(7), 2), LinesOf(7)},
        {"16-bit items across the window's end", std::string(27471, 'E') + Bytes(Stream(7), 2), LinesOf(7)},
        {"32-bit items past the slide, found in one jump", std::string(25000, 'E') + Bytes(Stream(9), 4),
         LinesOf(9)},
        {"16-bit items far on", std::string(100001, 'P') + Bytes(Stream(7), 2) + "tail", LinesOf(7)},
        // Where the names lie as far past the first slide as it moved the window on.
        {"16-bit items twice the first slide in", std::string(41190, 'P') + Bytes(Stream(7), 2), LinesOf(7)},
        {"the longest stream", Bytes(WithFullLines(Stream(5)), 2), LinesOf(5)},
        {"32-bit items, unaligned", std::string("abc") + Bytes(Stream(-123456789), 4), LinesOf(-123456789)},
        {"a line code outside 0-255 does not decode; the stream after it does",
         Bytes(Stream(1, 300), 2) + Bytes(Stream(2), 2), LinesOf(2)},
        {"a line longer than a notice line does not decode; a 32-bit stream after it does",
         Bytes(WithLongFirstLine(Stream(1)), 2) + Bytes(Stream(3), 4), LinesOf(3)},
        // 0x7FFF7FFF + 1 has the halves 32767 and -32768.
        {"32-bit items at both ends of the 16-bit range", Bytes(Stream(0x7FFF7FFF), 4), LinesOf(0x7FFF7FFF)},
        {"a stream cut short", Bytes(Stream(1, -1, 200), 2), ""},
        {"a stream without its last 0", Bytes(Stream(1, -1, Stream(1).size() - 1), 2), ""},
        {"a 32-bit stream without its last 0", Bytes(Stream(1, -1, Stream(1).size() - 1), 4), ""},
        {"a 32-bit item outside 16 bits ends the stream", Bytes(Stream(1, 0x10041), 4), ""},
        {"a 32-bit sum half of 32768 ends the stream", Bytes(WithItem(Stream(1), 1, 0x8000), 4), ""},
        {"names without room for the sums before them", Bytes(Stream(1), 2).substr(18), ""},
        {"names one byte short of room for the sums", Bytes(Stream(1), 2).substr(1), ""},
        {"32-bit names one byte short of room for the sums", Bytes(Stream(1), 4).substr(1), ""},
        {"no names at all", std::string(kNames[0]) + kNames[1] + kNames[2] + kNames[3] + kNames[4], ""},
        {"an empty file", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        WriteFileBytes(folder / "FILE", c.bytes);
        const ToolRun run = Wordsum({"--tables", "FILE"}, folder.path());
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(run.errors, c.output.empty() ? noTables : "");
        EXPECT_EQ(run.exitCode, c.output.empty() ? 1 : 0);
        if (!c.output.empty() && c.bytes.size() < 2000) {
            // Through a pipe, a byte at a time, each read ends short and the search reads on.
            const ToolRun piped = Wordsum({"--tables", "-"}, folder.path(), c.bytes, 1);
            EXPECT_EQ(piped.output, c.output);
            EXPECT_EQ(piped.exitCode, run.exitCode);
        }
    }
}

TEST(WordsumTables, ProgramsWithoutTablesAndFilesThatCannotBeReadFail) {
    TempFolder folder;
    const ToolRun run =
        Wordsum({"--tables", AUTHEN_WORDSUM, "NONE.EXE", ".", AUTHEN_DEMO_CHECKER}, folder.path());
    EXPECT_EQ(run.output, SumsOfRelease(AUTHEN_DEMO_RELEASE_DIR));
    EXPECT_EQ(run.errors, std::string("wordsum: ") + AUTHEN_WORDSUM +
                              ": no check tables\n"
                              "wordsum: NONE.EXE: No such file or directory\n"
                              "wordsum: .: Is a directory\n");
    EXPECT_EQ(run.exitCode, 1);
    // A program that cannot be read fails the run on its own.
    const ToolRun missing = Wordsum({"--tables", AUTHEN_DEMO_CHECKER, "NONE.EXE"}, folder.path());
    EXPECT_EQ(missing.errors, "wordsum: NONE.EXE: No such file or directory\n");
    EXPECT_EQ(missing.exitCode, 1);
}

}  // namespace
