// The table decoder: the dot-counter name rule, lines ended by 0, the built-in stream, its failures.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "check/check_tables.h"
#include "tools/checked_file_names.h"
#include "tests/child_run.h"

namespace {

// Built from the stored length, not up to a 00h, so a comparison covers exactly the characters the
// decoder counted.
std::string Text(const ByteString<kCheckedFileNameCapacity>& s) { return std::string(s.bytes, s.length); }
std::string Text(const ByteString<kNoticeLineCapacity>& s) { return std::string(s.bytes, s.length); }

// A stream: five sums (two items each), then the given name characters, then 17 lines.
struct Stream {
    std::vector<std::int16_t> items;

    // Each sum goes in as its low word, then its high word: 123456789 is 075BCD15h, so the items
    // are -13035 (CD15h) and 1883 (075Bh).
    Stream& Sums(const std::int32_t (&sums)[5]) {
        for (std::int32_t sum : sums) {
            const auto bits = static_cast<std::uint32_t>(sum);
            items.push_back(static_cast<std::int16_t>(bits & 0xFFFF));
            items.push_back(static_cast<std::int16_t>(bits >> 16));
        }
        return *this;
    }
    Stream& Characters(const std::string& text) {
        // The unsigned type keeps codes 128 to 255 positive; where char is signed, C4h would
        // otherwise be stored as -60, a negative code.
        for (unsigned char c : text) items.push_back(c);
        return *this;
    }
    // The item 0 ends a line, so an empty text adds just that 0 and stands for an empty line.
    Stream& Line(const std::string& text) {
        Characters(text);
        items.push_back(0);
        return *this;
    }
    Stream& Lines(int count) {
        for (int k = 1; k <= count; ++k) Line("line " + std::to_string(k));
        return *this;
    }
    // Returns how many items the decoder used. The decoded tables are globals, which the tests
    // read after this call.
    std::uint16_t Decode() const {
        return DecodeTableStream(items.data(), static_cast<std::uint16_t>(items.size()));
    }
};

// The values cover both signs and both limits of 32 bits, so a half that is sign-extended or
// swapped when joined shows up. The lowest value is a subtraction because 2147483648 does not fit
// a 32-bit int.
constexpr std::int32_t kSums[5] = {0, -1, 2147483647, -2147483647 - 1, 123456789};

TEST(DecodeTables, ReadsSumsNamesAndLinesAsOneSequence) {
    Stream stream;
    // The literals join into one run of characters with no mark between names; only the
    // dot-counter rule can split them. One line, 15 numbered ones and an empty one make up the 17.
    stream.Sums(kSums)
        .Characters(
            "A.B.CDE"
            "AB.CD."
            "P.QRS"
            "TUV.WXY"
            "Z.123")
        .Line("   ")
        .Lines(15)
        .Line("");
    const std::uint16_t consumed = stream.Decode();
    EXPECT_EQ(CheckedFileCount, 5);
    // The decoded tables are used from index 1, kSums from 0.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ExpectedSums[i + 1], kSums[i]);
    // A second '.' restarts the count; a '.' that is the third character after one ends the name;
    // an extension that is too short takes in the next name's characters.
    EXPECT_EQ(Text(CheckedFiles[1]), "A.B.CDE");
    EXPECT_EQ(Text(CheckedFiles[2]), "AB.CD.");
    EXPECT_EQ(Text(CheckedFiles[3]), "P.QRS");
    EXPECT_EQ(Text(CheckedFiles[4]), "TUV.WXY");
    EXPECT_EQ(Text(CheckedFiles[5]), "Z.123");
    EXPECT_EQ(Text(NoticeLines[1]), "   ");
    EXPECT_EQ(Text(NoticeLines[2]), "line 1");
    EXPECT_EQ(Text(NoticeLines[17]), "");
    // All 156 items must be used: 10 for the sums, 30 for the names and 116 for the lines with
    // their ending zeros.
    EXPECT_EQ(consumed, stream.items.size());
}

TEST(DecodeTables, TooShortExtensionShiftsTheNextName) {
    Stream stream;
    // "P.QR" lacks one character and takes the S of "STU.VWX". What is left, "TU.VWX", still ends
    // three characters after its dot, so the third name starts in its proper place.
    stream.Sums(kSums)
        .Characters(
            "P.QR"
            "STU.VWX"
            "A.BCD"
            "E.FGH"
            "I.JKL")
        .Lines(17);
    stream.Decode();
    EXPECT_EQ(Text(CheckedFiles[1]), "P.QRS");
    EXPECT_EQ(Text(CheckedFiles[2]), "TU.VWX");
}

// Codes 128 to 255 are characters like any other (a box-drawing C4h, say): the decoding writes what
// it decoded, since a refusal would end the child through the fatal report instead.
TEST(DecodeTables, CodesAbove127AreCharactersOfNamesAndLines) {
    const std::string name = "\xC4.\x80\xFF\xC4";
    const std::string line = "\xC4\xC4 \xB3\xFF";
    Stream stream;
    stream.Sums(kSums)
        .Characters(name +
                    "B.CDE"
                    "F.GHI"
                    "J.KLM"
                    "N.OPQ")
        .Line(line)
        .Lines(16);
    // The tables are filled in the child's own memory, so the decoded texts come back through its
    // standard output.
    const ChildRun run = RunInChild([&stream] {
        stream.Decode();
        const std::string decoded = Text(CheckedFiles[1]) + "|" + Text(NoticeLines[1]);
        std::fwrite(decoded.data(), 1, decoded.size(), stdout);
        // _exit does not flush stdio buffers; without this flush the decoded text could be lost.
        std::fflush(stdout);
        _exit(0);
    });
    // The exit code alone proves little, since a run ended by the fatal report also exits with 0;
    // the output comparison tells them apart.
    EXPECT_TRUE(run.exited && run.exitCode == 0);
    EXPECT_EQ(run.output, name + "|" + line);
}

TEST(DecodeTables, BuiltInStreamGivesTheTablesAndIsConsumedWhole) {
    // Equal counts mean that the built-in stream has no items left over after its last line.
    EXPECT_EQ(DecodeTableStream(TableItems, TableItemCount), TableItemCount);
    DecodeTables();
    for (int j = 1; j <= 5; ++j) EXPECT_EQ(Text(CheckedFiles[j]), kCheckedFileNames[j - 1]);
    const std::pair<int, const char*> fixedLines[] = {
        {1, "File Checker Ver 1 "},
        {3, "   "},
        {4, "This program has support files that have been modified"},
        {5, "or are missing. Therfore it's operation may be unpredictable."},
        {6, "You should Have the following files :"},
        {7, " Pellix.exe"},
        {8, " Stock.pal"},
        {9, " Core.pal"},
        {10, " Tour2.bas"},
        {11, " Tour1.bas"},
        {12, " Figure.pxl"},
        {13, " Orbit.pxl"},
        {14, " Figures.pxl"},
        {15, "  "},
        {16, "Please obtain a fresh copy of PELLIX."},
    };
    for (auto [k, line] : fixedLines) EXPECT_EQ(Text(NoticeLines[k]), line) << "line " << k;
    for (int k : {2, 17}) {
        EXPECT_GT(NoticeLines[k].length, 0) << "our maker and contact lines";
        // A 0 ends a line in the stream, so none may turn up within a decoded line's length.
        EXPECT_EQ(std::memchr(NoticeLines[k].bytes, 0, NoticeLines[k].length), nullptr);
    }
}

TEST(DecodeTables, BrokenStreamsEndThroughTheFatalReport) {
    // Five well-formed names, so that what follows is read as the notice.
    const std::string kFiveNames = "A.BCDE.FGHI.JKLM.NOPQ.RST";
    struct Case {
        const char* what;
        Stream stream;
        const char* message;
    };
    Stream endsInAName;
    // The second name has one character after its dot when the items run out.
    endsInAName.Sums(kSums).Characters(
        "A.BCD"
        "E.F");
    Stream endsInALine;
    // Sixteen lines are complete; the seventeenth has characters but no 0 to end it.
    endsInALine.Sums(kSums).Characters(kFiveNames).Lines(16).Characters("no end");
    Stream codeTooLarge;
    codeTooLarge.Sums(kSums).Characters("A.BCD");
    // 256 is the first code past the character range and stands where the second name should
    // start.
    codeTooLarge.items.push_back(256);
    Stream negativeCode;
    negativeCode.Sums(kSums).Characters(kFiveNames).Characters("x");
    // Placed after five whole names and an 'x', so the bad code is met inside a notice line, where
    // the case above meets one in a name.
    negativeCode.items.push_back(-1);
    Stream nameTooLong;
    // Without a dot nothing ends the name, so it grows to one character more than its capacity.
    nameTooLong.Sums(kSums).Characters(std::string(kCheckedFileNameCapacity + 1, 'N'));
    Stream lineTooLong;
    lineTooLong.Sums(kSums).Characters(kFiveNames).Line(std::string(kNoticeLineCapacity + 1, 'x'));
    const Case cases[] = {
        {"past the last item in a name", endsInAName, "Out of DATA"},
        {"past the last item in a line", endsInALine, "Out of DATA"},
        {"a code above 255", codeTooLarge, "Illegal function call"},
        {"a negative code", negativeCode, "Illegal function call"},
        {"a name past its capacity", nameTooLong, "Out of string space"},
        {"a line past its capacity", lineTooLong, "Out of string space"},
    };
    for (const Case& c : cases) {
        // The fatal report ends the process, so each broken stream is decoded in a child of its
        // own and the loop can go on.
        const ChildRun run = RunInChild([&] { c.stream.Decode(); });
        EXPECT_TRUE(run.exited && run.exitCode == 0) << c.what;
        const std::string expected = std::string("\r\n") + c.message + " in module AUTHEN   at address ";
        // Only the start is compared, as the address after it is not fixed by the test. Output
        // shorter than expected makes substr return less, which fails the comparison.
        EXPECT_EQ(run.output.substr(0, expected.size()), expected) << c.what;
    }
}

}  // namespace
