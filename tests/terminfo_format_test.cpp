// Which terminfo parameter strings reach the terminfo library's formatter: integers only.
#include <gtest/gtest.h>

#include "platform/host/terminfo_format.h"

namespace {

TEST(TerminfoFormat, IntegerFormatsPass) {
    const char* const accepted[] = {
        "",
        "\x1b[H\x1b[2J$<50>",                                                 // no parameters, padding
        "\x1b[%i%p1%d;%p2%dr",                                                // xterm's csr
        "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",  // xterm-256color's setaf
        "%p1%c%p2%'\x20'%+%c",                  // a character and a character constant
        "%p1%02d%p2%:-3x%p3%#o%p4%5.2X%p5% d",  // flags, widths and precisions
        "%p1%Pa%ga%gZ%PZ%{123456789}%*%m%/%&%|%^%=%>%<%A%O%!%~%%",
    };
    for (const char* format : accepted) {
        EXPECT_TRUE(FormatTakesIntegersOnly(format)) << format;
    }
}

// A refused format is taken as a capability the entry lacks.
TEST(TerminfoFormat, PointerReadsUnknownConversionsAndOversizedItemsAreRefused) {
    const char* const refused[] = {
        "\x1b[%i%p1%d;%p2%sr",  // a number read as a string: the crash this guards against
        "\x1b[3%p1%sm",
        "%p1%l%d",    // strlen of a number
        "%p1%:-10s",  // %s behind flags and a width
        "%p1%u",
        "%p1%f",
        "%z",  // conversions terminfo does not have
        "%p0",
        "%pa",
        "%p",  // parameters outside 1-9
        "%P1",
        "%g",  // variables without a letter
        "%'ab'",
        "%'",  // a character constant of more or less than one character
        "%{}",
        "%{12",
        "%{1234567890}",
        "%{-1}",
        "%p1%100d",
        "%p1%.100d",
        "%p1%999999999d",  // widths that the formatter would have to fill
        "\x1b[%",          // cut short
    };
    for (const char* format : refused) {
        EXPECT_FALSE(FormatTakesIntegersOnly(format)) << format;
    }
}

}  // namespace
