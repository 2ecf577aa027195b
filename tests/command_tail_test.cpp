// The command-tail normalisation and the mode it selects.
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

}  // namespace
