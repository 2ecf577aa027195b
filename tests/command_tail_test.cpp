// The command-tail normalisation and the mode it selects.
#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "check/command_tail.h"

namespace {

std::string Normalised(const std::string& tail) {
    char area[kCommandTailAreaSize];
    std::memset(area, 'Z', sizeof area);  // what lies past the 0Dh must never count
    std::memcpy(area, tail.data(), std::min(tail.size(), sizeof area));
    CommandTailText text{};
    NormaliseCommandTail(area, text);
    return std::string(text.bytes, text.length);
}

TEST(CommandTail, Normalises) {
    const std::pair<std::string, std::string> cases[] = {
        {" L\r", "L"},
        {"l\r", "L"},
        {"      l\r", "L"},
        {"\r", ""},
        {" L \r", "L "},   // trailing blanks stay
        {"\tL\r", "\tL"},  // only 20h is skipped
        {" list\r", "LIST"},
        {" /l\r", "/L"},
        {" -L\r", "-L"},
        {" l l\r", "L L"},
        {std::string(" L\0X\r", 5), "L"},  // ends at 00h
        {" \xe4z\x80\r", "\xe4Z\x80"},     // bytes from 80h up unchanged
        {" `a{z\r", "`A{Z"},               // only a to z change
    };
    for (const auto& [tail, expected] : cases) {
        EXPECT_EQ(Normalised(tail), expected) << "tail \"" << tail << "\"";
    }
}

TEST(CommandTail, AreaWithoutAnEndTakesAllOfIt) {
    const std::string full(kCommandTailAreaSize, 'a');
    EXPECT_EQ(Normalised(full), std::string(kCommandTailAreaSize, 'A'));
    const std::string blanks(kCommandTailAreaSize, ' ');
    EXPECT_EQ(Normalised(blanks), "");
}

// The listing mode over tails the host can hand the program: every byte value around the L, and tails
// of the longest DOS length.
bool ListingModeFor(const std::string& tailText) {
    char area[kCommandTailAreaSize];
    std::memset(area, 'Z', sizeof area);
    std::memcpy(area, tailText.data(), std::min(tailText.size(), sizeof area));
    CommandTailText tail{};
    NormaliseCommandTail(area, tail);
    return tail.Equals("L");
}

TEST(OddCommandTails, EveryByteBeforeInPlaceOfAndAfterTheLChoosesTheModeByTheRules) {
    for (int value = 0x01; value <= 0xFF; ++value) {
        const char b = static_cast<char>(value);
        SCOPED_TRACE(testing::Message() << "byte " << std::hex << value);
        // Only a blank may stand before the L, only L or l in its place, only the end after it.
        EXPECT_EQ(ListingModeFor(std::string(" ") + b + "L\r"), value == 0x20) << "before";
        EXPECT_EQ(ListingModeFor(std::string(" ") + b + "\r"), value == 'L' || value == 'l') << "in place";
        EXPECT_EQ(ListingModeFor(std::string(" L") + b + "\r"), value == 0x0D) << "after";
    }
}

TEST(OddCommandTails, TailsOfTheLongestDosLength) {
    const std::string blanks(125, ' ');
    EXPECT_TRUE(ListingModeFor(blanks + "l\r"));
    EXPECT_FALSE(ListingModeFor("L" + blanks + "\r"));
    EXPECT_FALSE(ListingModeFor(std::string(125, 'l') + "L\r"));
    EXPECT_TRUE(ListingModeFor(std::string(126, ' ') + "L"));  // no 0Dh: the area's end bounds the tail
}

}  // namespace
