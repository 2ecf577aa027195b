// The host's command tail area: the program's arguments as DOS would have left them at 81h.
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/command_tail_area.h"
#include "platform/host/program_start.h"
#include "tests/terminal_child.h"

namespace {

// Each case starts the program with a given argument list in a child, reads the command tail area
// there and writes it raw to standard output, and the parent compares the whole area byte for
// byte.
char programName[] = "authen";

struct TailCase {
    const char* name;
    std::vector<std::string> arguments;
    // Includes the blank put before each argument, even an empty one, and holds at most 126 bytes:
    // 1 + 100 + 1 + 24 in the cut case.
    std::string text;  // the bytes before 0Dh
};

void PrintTo(const TailCase& param, std::ostream* out) { *out << param.name; }

class CommandTailArea : public testing::TestWithParam<TailCase> {};

TEST_P(CommandTailArea, ArgumentsJoinedAfterOneBlankThenCrThenZeros) {
    const TailCase& tail = GetParam();
    const TerminalRun run = RunRedirected([&tail] {
        std::vector<char*> argv = {programName};
        for (const std::string& argument : tail.arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        // argv ends with a null pointer as in main, so the count passed on leaves it out.
        argv.push_back(nullptr);
        StartProgram(static_cast<int>(argv.size() - 1), argv.data());
        char area[kCommandTailAreaSize];
        for (char& byte : area) {
            // A nonzero fill shows up any byte that ReadCommandTailArea leaves unwritten, since
            // the tail must be followed by zeros.
            byte = '\x55';
        }
        ReadCommandTailArea(area);
        (void)write(STDOUT_FILENO, area, sizeof area);
        _exit(0);
    });
    std::string expected = tail.text + '\r';
    // Pads with zeros after the 0Dh up to the full area size.
    expected.resize(kCommandTailAreaSize, '\0');
    EXPECT_EQ(run.file, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandTailArea,
    testing::Values(TailCase{"NoArguments", {}, ""}, TailCase{"OneLetter", {"L"}, " L"},
                    TailCase{"SeveralJoinedBySingleBlanks", {"l", "a b", "c"}, " l a b c"},
                    TailCase{"EmptyArgument", {""}, " "},
                    TailCase{"JustFits", {std::string(125, 'x')}, std::string(" ").append(125, 'x')},
                    TailCase{"CutTo126Bytes",
                             {std::string(100, 'x'), std::string(100, 'y')},
                             std::string(" ").append(100, 'x').append(" ").append(24, 'y')}),
    [](const testing::TestParamInfo<TailCase>& param) { return std::string(param.param.name); });

}  // namespace
