// The decimal form every program writes (the result file, wordsum's sums and counts), at the widths
// they use, the extremes included: the most negative value has no positive twin of its width.
#include <climits>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "check/decimal_text.h"

namespace {

template <typename Int>
std::string Decimal(Int value) {
    char text[kDecimalCapacity<Int>];
    return std::string(text, FormatDecimal(value, text));
}

// The length that FormatDecimal's compile-time check of its capacity counts, and that check itself
// at every width: a capacity one byte short stops the build.
static_assert(DecimalLength<std::int32_t>(0) == 1 && DecimalLength<std::int32_t>(9) == 1 &&
              DecimalLength<std::int32_t>(10) == 2 && DecimalLength<std::int32_t>(-1) == 2 &&
              DecimalLength<std::int32_t>(INT32_MIN) == 11 && DecimalLength<std::int64_t>(INT64_MIN) == 20);
static_assert(DecimalLength(INT8_MIN) == kDecimalCapacity<std::int8_t> &&
              DecimalLength(INT16_MIN) == kDecimalCapacity<std::int16_t> &&
              DecimalLength(INT32_MIN) == kDecimalCapacity<std::int32_t> &&
              DecimalLength(LONG_MIN) == kDecimalCapacity<long> &&
              DecimalLength(INT64_MIN) == kDecimalCapacity<std::int64_t>);

TEST(DecimalText, EveryWidthWritesItsExtremesZeroAndTheSign) {
    EXPECT_EQ(Decimal<std::int16_t>(-1), "-1");
    EXPECT_EQ(Decimal<std::int16_t>(0), "0");
    EXPECT_EQ(Decimal<std::int16_t>(INT16_MIN), "-32768");
    EXPECT_EQ(Decimal<std::int16_t>(INT16_MAX), "32767");
    EXPECT_EQ(Decimal<std::int32_t>(INT32_MIN), "-2147483648");
    EXPECT_EQ(Decimal<std::int32_t>(1000000000), "1000000000");
    EXPECT_EQ(Decimal<long>(LONG_MIN), std::to_string(LONG_MIN));
    EXPECT_EQ(Decimal<long>(LONG_MAX), std::to_string(LONG_MAX));
}

// The length the capacity check counts is the length written, for every value either side of each
// power of ten and for a spread of others, at both signs: a count that merely agrees at the extremes
// checks nothing.
TEST(DecimalText, TheCountedLengthIsTheWrittenLength) {
    std::int64_t power = 1;
    for (int digits = 1; digits <= 18; ++digits, power *= 10) {
        for (const std::int64_t value : {power - 1, power, power + 1, 2 * power, 9 * power + 7}) {
            for (const std::int64_t signedValue : {value, -value}) {
                EXPECT_EQ(DecimalLength(signedValue), Decimal(signedValue).size()) << signedValue;
                const auto narrow = static_cast<std::int32_t>(signedValue);
                EXPECT_EQ(DecimalLength(narrow), Decimal(narrow).size()) << narrow;
            }
        }
    }
}

}  // namespace
