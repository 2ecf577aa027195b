// The sums line and the escapes that both wordsums share, taken apart in process: every escape form
// in either case, every sum at the edges of 32 bits, the longest line wordsum writes in each form.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "wordsum/name_forms.h"
#include "wordsum/sums_line.h"
#include "wordsum/tagged_sums_line.h"

namespace {

struct Parsed {
    SumsLineKind kind;
    std::int32_t sum = 0;
    std::string name;
};

Parsed Parse(std::string line, bool anyForm = false) {
    std::int32_t sum = 0;
    char* name = nullptr;
    char* nameEnd = nullptr;
    char* const begin = line.data();
    char* const end = begin + line.size();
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

// The longest line wordsum writes, a 4095-byte name with every byte escaped and the longest sum, is
// read in either form; a byte more is refused.
TEST(WordsumSumsLine, ReadsTheLongestLineWordsumWrites) {
    const std::string name(kLongestSumsName, '\x01');
    const std::string escaped = Escaped(name);
    ASSERT_EQ(escaped.size(), 4u * kLongestSumsName);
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

}  // namespace
