// The word sum: the last-word rule, the stale-byte rule across pieces and files, the wrap.
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "check/word_loop.h"
#include "check/word_sum.h"
#include "platform/host/data_segment.h"
#include "platform/host/interrupt.h"
#include "tests/memory_file.h"

namespace {

// Serves one in-memory file on handle 5, the only call SumFile makes.
MemoryFile* servedFile = nullptr;

void ServeMemoryFile(std::uint8_t number, const DosRegisters& in, DosRegisters& out) {
    const auto ah = static_cast<std::uint16_t>(in.ax) >> 8;
    ASSERT_EQ(number, 0x21);
    ASSERT_EQ(ah, 0x3F) << "SumFile only reads";
    ASSERT_EQ(in.bx, 5);
    ASSERT_EQ(in.cx, 1024) << "every read asks for 1024 bytes";
    ASSERT_EQ(static_cast<void*>(HostDataSpan(Word(in.ds), Word(in.dx), 1024)),
              static_cast<void*>(ReadBuffer));
    servedFile->ServeRead(in, out, 1024);
}

class WordSumTest : public testing::Test {
protected:
    void SetUp() override {
        std::memset(ReadBuffer, 0, sizeof ReadBuffer);
        WordSum = 0;
        previous_ = SetInterruptHandler(ServeMemoryFile);
    }
    void TearDown() override { SetInterruptHandler(previous_); }

    // Sums the files one after another as one run does: shared buffer, WordSum reset between files.
    std::vector<std::int32_t> SumInRunOrder(const std::vector<std::vector<std::uint8_t>>& files) {
        std::vector<std::int32_t> sums;
        for (const auto& contents : files) {
            MemoryFile file{contents};
            servedFile = &file;
            const std::int16_t handle = 5;
            SumFile(handle);
            lastReads_ = file.reads;
            sums.push_back(WordSum);
            WordSum = 0;
        }
        return sums;
    }

    int lastReads_ = 0;

private:
    InterruptHandler previous_ = nullptr;
};

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> bytes;
    for (int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
    return bytes;
}

std::vector<std::uint8_t> Repeated(std::size_t count, std::initializer_list<int> pattern) {
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < count) {
        for (int v : pattern) {
            if (bytes.size() < count) bytes.push_back(static_cast<std::uint8_t>(v));
        }
    }
    return bytes;
}

std::vector<std::uint8_t> Concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The rule as the original computes it: n / 2 + (-1) in floating point, converted in
// round-to-nearest-even.
std::int16_t FloatingLastWordIndex(int n) {
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double value = static_cast<double>(n) / 2.0 + -1.0;
    const auto result = static_cast<std::int16_t>(std::nearbyint(value));
    std::fesetround(previous);
    return result;
}

TEST(LastWordIndex, EqualsTheFloatingPointRuleForEveryPieceLength) {
    for (int n = 0; n <= 1024; ++n) {
        EXPECT_EQ(LastWordIndex(static_cast<std::int16_t>(n)), FloatingLastWordIndex(n)) << "n = " << n;
    }
}

TEST(LastWordIndex, GivesTheTabulatedValues) {
    const std::pair<int, int> cases[] = {{0, -1}, {1, 0},      {2, 0},      {3, 0},      {4, 1},     {5, 2},
                                         {6, 2},  {7, 2},      {8, 3},      {9, 4},      {10, 4},    {11, 4},
                                         {12, 5}, {1021, 510}, {1022, 510}, {1023, 510}, {1024, 511}};
    for (auto [n, last] : cases) {
        EXPECT_EQ(LastWordIndex(static_cast<std::int16_t>(n)), last) << "n = " << n;
    }
}

TEST_F(WordSumTest, FileCheckedFirstInARun) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> contents;
        std::int32_t sum;
    };
    const Case cases[] = {
        {"empty", {}, 0},
        {"one byte: high byte still zero", Bytes({0x41}), 65},
        {"two bytes", Bytes({0x41, 0x42}), 16961},
        {"three bytes: the last is not added", Bytes({0x41, 0x42, 0x43}), 16961},
        {"four bytes", Bytes({0x41, 0x42, 0x43, 0x44}), 34436},
        {"five bytes: third word 0045h", Bytes({0x41, 0x42, 0x43, 0x44, 0x45}), 34505},
        {"seven bytes equal six", Bytes({0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47}), 52425},
        {"FFFFh is -1", Bytes({0xFF, 0xFF}), -1},
        {"8000h is -32768", Bytes({0x00, 0x80}), -32768},
        {"7FFFh is 32767", Bytes({0xFF, 0x7F}), 32767},
        {"1024 bytes: second read gives 0", Repeated(1024, {1}), 131584},
        {"1025 bytes: stale high byte from the first piece", Concat(Repeated(1024, {1}), Bytes({2})), 131842},
        {"1027 bytes equal 1026", Concat(Repeated(1024, {1}), Bytes({2, 3, 4})), 132354},
        {"2048 bytes", Repeated(2048, {1}), 263168},
        {"wraps past the top", Repeated(131080, {0xFF, 0x7F}), -2147418116},
        {"wraps past the bottom", Repeated(131074, {0x00, 0x80}), 2147450880},
    };
    for (const Case& c : cases) {
        std::memset(ReadBuffer, 0, sizeof ReadBuffer);
        EXPECT_EQ(SumInRunOrder({c.contents}).front(), c.sum) << c.what;
    }
}

TEST_F(WordSumTest, ReadsWholePiecesUntilAShortOne) {
    const std::pair<std::size_t, int> cases[] = {{0, 1}, {1023, 1}, {1024, 2}, {2048, 3}, {2049, 3}};
    for (auto [size, reads] : cases) {
        SumInRunOrder({Repeated(size, {7})});
        EXPECT_EQ(lastReads_, reads) << size << " bytes";
    }
}

TEST_F(WordSumTest, LaterFileTakesStaleBytesFromEarlierFiles) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::uint8_t>> files;
        std::int32_t lastSum;
    };
    const Case cases[] = {
        {"4 bytes then 1 byte", {Bytes({0x41, 0x42, 0x43, 0x44}), Bytes({0x05})}, 16901},
        {"6 bytes then 5 bytes",
         {Bytes({0x41, 0x42, 0x43, 0x44, 0x45, 0x46}), Bytes({1, 2, 3, 4, 5})},
         19465},
        {"4 bytes then 5 bytes: byte 5 never written",
         {Bytes({0x41, 0x42, 0x43, 0x44}), Bytes({1, 2, 3, 4, 5})},
         1545},
        {"2048 bytes then 1 byte", {Repeated(2048, {1}), Bytes({5})}, 261},
    };
    for (const Case& c : cases) {
        std::memset(ReadBuffer, 0, sizeof ReadBuffer);
        EXPECT_EQ(SumInRunOrder(c.files).back(), c.lastSum) << c.what;
    }
}

// A plain model: bytes of the buffer as the reads leave them, pairs of bytes as words.
std::vector<std::int32_t> ModelSums(const std::vector<std::vector<std::uint8_t>>& files) {
    std::uint8_t buffer[2050] = {};
    std::vector<std::int32_t> sums;
    for (const auto& file : files) {
        std::uint32_t sum = 0;
        std::size_t position = 0;
        for (;;) {
            const std::size_t n = std::min<std::size_t>(1024, file.size() - position);
            if (n > 0) {
                std::memcpy(buffer, file.data() + position, n);
            }
            position += n;
            // Words whose first byte was read, except that of a last byte at 4m + 3.
            std::size_t words = (n + 1) / 2;
            if (n % 4 == 3) --words;
            for (std::size_t w = 0; w < words; ++w) {
                sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(
                    static_cast<std::int16_t>(buffer[2 * w] | buffer[2 * w + 1] << 8)));
            }
            if (n < 1024) break;
        }
        sums.push_back(static_cast<std::int32_t>(sum));
    }
    return sums;
}

// Bytes cycling through 251 values, offset per file, so that a misplaced or swapped byte shows.
std::vector<std::uint8_t> Cycling(std::size_t size, unsigned start) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((start + i) % 251 + 3);
    return bytes;
}

TEST_F(WordSumTest, MatchesAPlainByteModelAroundPieceBoundaries) {
    std::vector<std::size_t> sizes;
    for (std::size_t base : {2, 4, 1024, 2048}) {
        for (std::size_t delta = 0; delta <= 6; ++delta) {
            if (base + delta >= 3) sizes.push_back(base + delta - 3);
        }
    }
    // Every ordered pair, so that each size also follows every other size in a run.
    for (std::size_t first : sizes) {
        for (std::size_t second : sizes) {
            const std::vector<std::vector<std::uint8_t>> files = {Cycling(first, 11), Cycling(second, 97)};
            std::memset(ReadBuffer, 0, sizeof ReadBuffer);
            EXPECT_EQ(SumInRunOrder(files), ModelSums(files)) << first << " then " << second;
        }
    }
}

// The word loop's forms against a sum taken word by word in 64 bits, over pieces that reach the wrap
// from either side and words at both ends of their range.
struct LoopCase {
    const char* what;
    std::uint32_t start;
    std::int16_t (*word)(std::size_t index);
};

const LoopCase kLoopCases[] = {
    {"bytes cycling through 251", 0,
     [](std::size_t i) { return static_cast<std::int16_t>((i * 2 % 251) | ((i * 2 + 1) % 251) << 8); }},
    {"7FFFh everywhere, from just below the top", 0x7FFF0000u,
     [](std::size_t) -> std::int16_t { return 0x7FFF; }},
    {"8000h everywhere, from just above the bottom", 0x80000100u,
     [](std::size_t) { return static_cast<std::int16_t>(-32768); }},
    {"8000h and 7FFFh by turns, from FFFFFFFFh", 0xFFFFFFFFu,
     [](std::size_t i) { return static_cast<std::int16_t>(i % 2 == 0 ? -32768 : 32767); }},
    {"FFFFh and 0001h in pairs of pairs", 12345,
     [](std::size_t i) { return static_cast<std::int16_t>(i % 4 < 2 ? -1 : 1); }},
};

std::uint32_t WordByWord(std::uint32_t start, const std::int16_t* words, std::size_t count) {
    std::int64_t sum = start;
    for (std::size_t i = 0; i < count; ++i) sum += words[i];
    return static_cast<std::uint32_t>(sum);
}

// ReadBuffer's alignment, which the vector forms rely on.
alignas(AUTHEN_READ_BUFFER_ALIGNMENT) std::int16_t loopWords[kFullPieceWords];

TEST(WordLoop, EveryFormGivesTheWordByWordSumInAllBits) {
    for (const LoopCase& c : kLoopCases) {
        for (std::size_t i = 0; i < kFullPieceWords; ++i) loopWords[i] = c.word(i);
        const std::uint32_t full = WordByWord(c.start, loopWords, kFullPieceWords);
        EXPECT_EQ(AddWordsPlain(c.start, loopWords, kFullPieceWords), full) << c.what;
        EXPECT_EQ(AddWords(c.start, loopWords, kFullPieceWords), full) << c.what;
#if AUTHEN_WORD_LOOP_SSE2
        EXPECT_EQ(AddFullPieceSse2(c.start, loopWords), full) << c.what;
#endif
#if AUTHEN_WORD_LOOP_AVX2
        if (Avx2Usable()) {
            EXPECT_EQ(AddFullPieceAvx2(c.start, loopWords), full) << c.what;
        }
#endif
        // The short pieces of a file's end take the plain form, whatever their count.
        for (std::uint16_t count = 0; count < kFullPieceWords; ++count) {
            ASSERT_EQ(AddWords(c.start, loopWords, count), WordByWord(c.start, loopWords, count))
                << c.what << ", " << count << " words";
        }
    }
#if AUTHEN_WORD_LOOP_AVX2
    if (!Avx2Usable()) {
        GTEST_SKIP() << "this processor has no AVX2: the AVX2 form was not run";
    }
#endif
}

#if AUTHEN_WORD_LOOP_AVX2
// The checker asks the C library, not the compiler's probe, whether the AVX2 form may run: the two
// must agree, or a processor (or an OS that keeps no YMM state) would be handed the wrong form.
TEST(WordLoop, Avx2IsTakenExactlyWhereTheProcessorAndOsGiveIt) {
    __builtin_cpu_init();
    EXPECT_EQ(Avx2Usable(), __builtin_cpu_supports("avx2") != 0);
}
#endif

}  // namespace
