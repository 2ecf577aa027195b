// The sums line and the escapes that both wordsums share, taken apart in process: every escape form
// in either case, every sum at the edges of 32 bits, the longest line wordsum writes in each form.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "tools/sums_in_child.h"
#include "wordsum/name_forms.h"
#include "wordsum/sums_line.h"
#include "wordsum/tagged_sums_line.h"

namespace {

struct Parsed {
    SumsLineKind kind;
    std::int32_t sum = 0;
    std::string name;
};

// A line at the end of the pages mapped for it, before a page that may not be read: a parse that
// reads a byte past the line's end dies there. (A sums file's last line need not end in LF, and
// WORDSUM.EXE's may fill its buffer.)
class LineAtPageEnd {
public:
    explicit LineAtPageEnd(const std::string& line) {
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        size_ = (line.size() / page + 2) * page;
        void* const mapped =
            ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::runtime_error("mmap");
        mapping_ = static_cast<char*>(mapped);
        if (::mprotect(mapping_ + size_ - page, page, PROT_NONE) != 0) throw std::runtime_error("mprotect");
        end_ = mapping_ + size_ - page;
        begin_ = end_ - line.size();
        std::memcpy(begin_, line.data(), line.size());
    }
    ~LineAtPageEnd() { ::munmap(mapping_, size_); }
    LineAtPageEnd(const LineAtPageEnd&) = delete;
    LineAtPageEnd& operator=(const LineAtPageEnd&) = delete;
    char* begin() const { return begin_; }
    char* end() const { return end_; }

private:
    char* mapping_ = nullptr;
    std::size_t size_ = 0;
    char* begin_ = nullptr;
    char* end_ = nullptr;
};

Parsed Parse(const std::string& text, bool anyForm = false) {
    std::int32_t sum = 0;
    char* name = nullptr;
    char* nameEnd = nullptr;
    const LineAtPageEnd line(text);
    char* const begin = line.begin();
    char* const end = line.end();
    Parsed parsed{anyForm ? ParseAnySumsLine(begin, end, sum, name, nameEnd)
                          : ParseSumsLine(begin, end, sum, name, nameEnd),
                  0, ""};
    if (parsed.kind == SumsLineKind::Listed) {
        parsed.sum = sum;
        parsed.name.assign(name, nameEnd);
    }
    return parsed;
}

std::string Escaped(const std::string& name) {
    static std::string made;
    made.clear();
    AppendEscapedName([](const char* bytes, std::uint16_t length) { made.append(bytes, length); },
                      name.data(), static_cast<std::uint16_t>(name.size()));
    return made;
}

// Every byte as \xHH with lower-case and with upper-case digits, and as the escape wordsum writes,
// undoes to that byte; a digit that is not hexadecimal is refused.
TEST(WordsumEscapes, EveryByteInEveryFormUndoesToItself) {
    const char* const digitSets[] = {"0123456789abcdef", "0123456789ABCDEF"};
    for (int byte = 1; byte < 256; ++byte) {
        for (const char* digits : digitSets) {
            std::string escape = std::string("\\x") + digits[byte >> 4] + digits[byte & 0xF];
            SCOPED_TRACE(escape);
            char* end = escape.data() + escape.size();
            ASSERT_TRUE(UndoEscapes(escape.data(), end));
            ASSERT_EQ(end - escape.data(), 1);
            EXPECT_EQ(static_cast<unsigned char>(escape[0]), byte);
        }
        const std::string name = std::string("a").append(1, static_cast<char>(byte)).append("z");
        std::string written = Escaped(name);
        char* end = written.data() + written.size();
        ASSERT_TRUE(UndoEscapes(written.data(), end)) << byte;
        EXPECT_EQ(std::string(written.data(), end), name) << byte;
    }
    for (const char* refused :
         {"\\xg0", "\\x0g", "\\xG0", "\\x/0", "\\x:0", "\\x@0", "\\x`0", "\\x0", "\\x"}) {
        std::string escape = refused;
        char* end = escape.data() + escape.size();
        EXPECT_FALSE(UndoEscapes(escape.data(), end)) << refused;
    }
}

// Every sum from 2147483640 to 2147483647 and from -2147483648 to -2147483640 is read; one past
// either end is refused, in both forms.
TEST(WordsumSumsLine, ReadsEverySumAtTheEdgesOf32Bits) {
    for (std::int64_t sum = 2147483640; sum <= 2147483648; ++sum) {
        for (const std::int64_t value : {sum, -sum, -sum - 1}) {
            const std::string text = std::to_string(value);
            SCOPED_TRACE(text);
            const bool fits = value >= INT32_MIN && value <= INT32_MAX;
            const Parsed plain = Parse(text + "  N");
            const Parsed tagged = Parse(std::string("WORDSUM (N) = ").append(text), true);
            EXPECT_EQ(plain.kind, fits ? SumsLineKind::Listed : SumsLineKind::Improper);
            EXPECT_EQ(tagged.kind, plain.kind);
            if (fits) {
                EXPECT_EQ(plain.sum, value);
                EXPECT_EQ(tagged.sum, value);
            }
        }
    }
    // Leading zeros do not count against the digits.
    EXPECT_EQ(Parse("0002147483647  N").sum, 2147483647);
    EXPECT_EQ(Parse("-0002147483648  N").sum, INT32_MIN);
}

// ReadSum alone, before a name: the place after the last digit of a sum that fits; no place at all
// for digits that do not fit, however many there are and whatever 32 bits would wrap them to.
TEST(WordsumSumsLine, ReadSumGivesNoPlaceForDigitsThatDoNotFit) {
    const struct Case {
        const char* sum;
        bool fits;
        std::int32_t value;
    } cases[] = {
        {"0", true, 0},
        {"-0", true, 0},
        {"7", true, 7},
        {"2147483647", true, INT32_MAX},
        {"-2147483648", true, INT32_MIN},
        {"", false, 0},
        {"-", false, 0},
        {"--1", false, 0},
        {"2147483648", false, 0},
        {"2147483650", false, 0},            // past the bound before its last digit
        {"4294967301", false, 0},            // 5 in 32 bits
        {"-4294967296", false, 0},           // 0 in 32 bits
        {"21474836470", false, 0},           // a digit past the largest sum
        {"99999999999999999999", false, 0},  // far past
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sum);
        std::string text = std::string(c.sum) + "  N";
        char* const begin = text.data();
        std::int32_t sum = 1;
        char* const after = ReadSum(begin, begin + text.size(), sum);
        if (c.fits) {
            EXPECT_EQ(after, begin + std::string(c.sum).size());
            EXPECT_EQ(sum, c.value);
        } else {
            EXPECT_EQ(after, nullptr);
        }
    }
}

// The longest line wordsum writes, the longest name its run takes with every byte escaped and the
// longest sum, is read in either form; a byte more is refused.
TEST(WordsumSumsLine, ReadsTheLongestLineWordsumWrites) {
    const std::string name(kSumNameCapacity - 1, '\x01');
    const std::string escaped = Escaped(name);
    const std::string plain = std::string("\\-2147483648 *").append(escaped);
    const std::string tagged = std::string("\\WORDSUM (").append(escaped).append(") = -2147483648");
    EXPECT_EQ(tagged.size(), kSumsLineCapacity);
    for (const auto& [line, anyForm] :
         {std::pair{plain, false}, std::pair{plain, true}, std::pair{tagged, true}}) {
        SCOPED_TRACE(line.substr(0, 14));
        const Parsed parsed = Parse(line, anyForm);
        ASSERT_EQ(parsed.kind, SumsLineKind::Listed);
        EXPECT_EQ(parsed.sum, INT32_MIN);
        EXPECT_EQ(parsed.name, name);
    }
    // A byte past the capacity in each form: a blank more, a longer name.
    EXPECT_EQ(Parse(std::string("\\WORDSUM (").append(escaped).append(")  = -2147483648"), true).kind,
              SumsLineKind::Improper);
    EXPECT_EQ(Parse(std::string(plain).append(kSumsLineCapacity - plain.size() + 1, 'x'), true).kind,
              SumsLineKind::Improper);
    EXPECT_EQ(Parse(std::string(plain).append(kSumsLineCapacity - plain.size(), 'x'), true).kind,
              SumsLineKind::Listed);
}

// The forms only the host reads stay out of the plain parser that WORDSUM.EXE links.
TEST(WordsumSumsLine, TheTaggedFormIsTheHostsAlone) {
    EXPECT_EQ(Parse("WORDSUM (N) = 5").kind, SumsLineKind::Improper);
    const Parsed tagged = Parse("\\WORDSUM (a\\nb) = 5", true);
    EXPECT_EQ(tagged.kind, SumsLineKind::Listed);
    EXPECT_EQ(tagged.name, "a\nb");
    for (const char* skipped : {"", "#", "# AUTHEN release demo", "#5  N"}) {
        EXPECT_EQ(Parse(skipped).kind, SumsLineKind::Skipped) << skipped;
        EXPECT_EQ(Parse(skipped, true).kind, SumsLineKind::Skipped) << skipped;
    }
}

// Every start of each form of a line, cut anywhere, is read without a byte past its end, by either
// parser; the two agree on each that does not start with the tag.
TEST(WordsumSumsLine, NoCutLineIsReadPastItsEnd) {
    const std::string lines[] = {
        " \t\\-2147483648\t*a\\x4e\\\\b",
        "\t\\WORDSUM (a\\nb) \t=\t-5",
        "WORDSUM(x) (y)=7",
        "  # not at the start",
    };
    for (const std::string& line : lines) {
        for (std::size_t length = 0; length <= line.size(); ++length) {
            const std::string cut = line.substr(0, length);
            SCOPED_TRACE(cut);
            const Parsed plain = Parse(cut);
            const Parsed any = Parse(cut, true);
            if (cut.find("WORDSUM") == std::string::npos) {
                EXPECT_EQ(any.kind, plain.kind);
                EXPECT_EQ(any.sum, plain.sum);
                EXPECT_EQ(any.name, plain.name);
            }
        }
    }
    EXPECT_EQ(Parse(lines[0]).name, "aN\\b");
    EXPECT_EQ(Parse(lines[1], true).name, "a\nb");
    EXPECT_EQ(Parse(lines[2], true).name, "x) (y");
    EXPECT_EQ(Parse(lines[3]).kind, SumsLineKind::Improper);
}

}  // namespace
