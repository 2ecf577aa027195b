// What every program's version answer must say: "NAME (AUTHEN) VERSION", the copyright line exactly
// as LICENSE states it, and the licence in the words GNU programs use.
#pragma once

#include <fstream>
#include <string>

#include <gtest/gtest.h>

// The version text of `program` with `lineEnd` after each line; empty (and a test failure) when
// LICENSE holds no copyright line.
inline std::string ExpectedVersionText(const std::string& program, const std::string& lineEnd = "\n") {
    std::ifstream licence(AUTHEN_SOURCE_DIR "/LICENSE");
    std::string copyright;
    while (std::getline(licence, copyright) && copyright.rfind("Copyright (c) ", 0) != 0) {
    }
    EXPECT_EQ(copyright.rfind("Copyright (c) ", 0), 0u) << "no copyright line in LICENSE";
    std::string text = program + " (AUTHEN) " + AUTHEN_VERSION + lineEnd;
    text += copyright + lineEnd + "License MIT: <https://opensource.org/licenses/MIT>." + lineEnd;
    text += "This is free software: you are free to change and redistribute it." + lineEnd +
            "There is NO WARRANTY, to the extent permitted by law." + lineEnd;
    return text;
}
