// VERDICT.EXE in DOSBox: the errorlevel from 314.159 for every contents a caller can meet, where
// only the two verdicts AUTHEN writes, byte for byte, give 2 and 1; its usage, and no verdict after
// any command tail.
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "tests/dos/dos_fixtures.h"
#include "tests/dos/raw_exec.h"

namespace {

namespace fs = std::filesystem;

constexpr char kVerdict[] = "E:\\VERDICT";

struct VerdictCase {
    const char* what;
    std::optional<std::string> contents;  // none: no 314.159
    int errorlevel;
};

// The errorlevel as the batch's marks give it: 3 and 2 and 1 from "if errorlevel N" (which holds
// for N and above, so 3 stands for any level past VERDICT's own), else 0.
int MarkedErrorlevel(const std::string& folder, const std::string& mark) {
    for (int level = 3; level > 0; --level) {
        if (NonZeroExitMarked(folder, mark + std::to_string(level))) return level;
    }
    return 0;
}

std::vector<std::string> RunAndMark(const std::string& command, const std::string& mark) {
    return {command, "if errorlevel 3 md " + mark + "3", "if errorlevel 2 md " + mark + "2",
            "if errorlevel 1 md " + mark + "1"};
}

TEST(VerdictDos, OnlyAuthensTwoVerdictsSetAnErrorlevel) {
    const VerdictCase cases[] = {
        {"intact", kMinusOne, 2},
        {"damaged", kZero, 1},
        {"no result file", std::nullopt, 0},
        {"empty", "", 0},
        {"-1 without its line end", "-1", 0},
        {"-1 and LF alone", "-1\n", 0},
        {"-1 and more", "-1\r\n-1\r\n", 0},
        {"0 and more", "0\r\nX", 0},
        {"another number", "1\r\n", 0},
        {"blank before", " -1\r\n", 0},
    };
    TempFolder folder;
    std::vector<std::string> commands;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "CASE" + std::to_string(i);
        fs::create_directory(folder / name);
        if (cases[i].contents) WriteFileBytes(folder / (name + "/314.159"), *cases[i].contents);
        commands.push_back("cd \\" + name);
        for (const std::string& line : RunAndMark(kVerdict, "L")) commands.push_back(line);
        commands.push_back("cd \\");
    }
    // A folder by the result file's name is no verdict either.
    fs::create_directories(folder / "FOLDER/314.159");
    commands.push_back("cd \\FOLDER");
    for (const std::string& line : RunAndMark(kVerdict, "L")) commands.push_back(line);
    commands.push_back("cd \\");
    ASSERT_TRUE(RunInDosbox(folder.path(), commands)) << "DOSBox did not end within its time limit";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "CASE" + std::to_string(i);
        EXPECT_EQ(MarkedErrorlevel(folder / name, "L"), cases[i].errorlevel) << cases[i].what;
        EXPECT_EQ(ReadFileBytes(folder / (name + "/314.159")), cases[i].contents)
            << cases[i].what << ": changed";
    }
    EXPECT_EQ(MarkedErrorlevel(folder / "FOLDER", "L"), 0) << "a folder named 314.159";
}

const std::string kUsage =
    "Usage: VERDICT\r\n"
    "Sets the errorlevel from AUTHEN's 314.159 in the current directory:\r\n"
    "2 intact (-1), 1 damaged (0), 0 not verified (no file, or other contents).\r\n"
    "Remove 314.159 before AUTHEN runs: a run that never started leaves none.\r\n";

TEST(VerdictDos, AnyCommandTailShowsTheUsageAndGivesNoVerdict) {
    TempFolder folder;
    WriteFileBytes(folder / "314.159", kMinusOne);
    // "/?" after a blank, after a tab, and straight after the name.
    const struct {
        const char* command;
        const char* tail;
    } asked[] = {{kVerdict, "/?"}, {"E:\\VERDICT\t/?", ""}, {"E:\\VERDICT/?", ""}};
    std::vector<std::string> commands;
    for (std::size_t i = 0; i < std::size(asked); ++i) {
        const std::string n = std::to_string(i);
        for (const std::string& line :
             RunAndMark(Redirected(asked[i].command, asked[i].tail, "USAGE" + n + ".TXT"), "H" + n)) {
            commands.push_back(line);
        }
    }
    for (const std::string& line : RunAndMark(Redirected(kVerdict, "X?", "OTHER.TXT"), "X")) {
        commands.push_back(line);
    }
    ASSERT_TRUE(RunInDosbox(folder.path(), commands)) << "DOSBox did not end within its time limit";
    for (std::size_t i = 0; i < std::size(asked); ++i) {
        const std::string n = std::to_string(i);
        SCOPED_TRACE(std::string(asked[i].command) + asked[i].tail);
        EXPECT_EQ(ReadFileBytes(folder / ("USAGE" + n + ".TXT")), kUsage);
        EXPECT_EQ(MarkedErrorlevel(folder.path(), "H" + n), 0);
    }
    // The usage after another tail, "?" without its "/" too, goes to the screen, where a batch file's
    // user sees it.
    EXPECT_EQ(ReadFileBytes(folder / "OTHER.TXT"), "");
    EXPECT_EQ(MarkedErrorlevel(folder.path(), "X"), 0);
}

// Tails of 127 bytes without 0Dh, which no shell passes, through RAWEXEC, read no further: blanks up
// to the end are no word (the verdict), a "/" in the last byte is no "/?" (the usage on standard
// error), a "/?" in the last two bytes, or at the start of a word that fills the area, is one.
TEST(VerdictDos, ReadsATailThatFillsItsAreaNoFurther) {
    TempFolder folder;
    WriteFileBytes(folder / "314.159", kMinusOne);
    constexpr char kProgram[] = "E:\\VERDICT.EXE";
    ExpectRawExecOutcomes(folder.path(), {
                                             {"BLANK", kProgram, std::string(127, ' '), "", "", 2},
                                             {"SLASH", kProgram, std::string(126, ' ') + "/", "", kUsage, 0},
                                             {"ASKED", kProgram, std::string(125, ' ') + "/?", kUsage, "", 0},
                                             {"WORD", kProgram, "/?" + std::string(125, 'X'), kUsage, "", 0},
                                         });
}

// A start-up that refuses the DOS version ends through the fatal report: no verdict, whatever the
// file holds.
TEST(VerdictDos, ADosTooOldForItGivesNoVerdict) {
    TempFolder folder;
    WriteFileBytes(folder / "314.159", kMinusOne);
    std::vector<std::string> commands = {"ver set 2 9"};
    for (const std::string& line : RunAndMark(kVerdict, "T")) commands.push_back(line);
    commands.insert(commands.end(), {"ver set 5 0", kScreenDump});
    ASSERT_TRUE(RunInDosbox(folder.path(), commands)) << "DOSBox did not end within its time limit";
    EXPECT_EQ(MarkedErrorlevel(folder.path(), "T"), 0);
    const std::optional<DosScreen> screen = ReadScreenDump(folder / "SCREEN.DMP");
    ASSERT_TRUE(screen.has_value());
    EXPECT_TRUE(screen->Shows("Requires DOS 2.10 or later"));
}

}  // namespace
