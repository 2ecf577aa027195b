// The host console on a pseudo-terminal (read back through a small terminal model) and in its stream
// form; the command tail area and the signal dispositions of program start.
#include <signal.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/command_tail_area.h"
#include "platform/console.h"
#include "platform/host/program_start.h"
#include "platform/program_end.h"
#include "tests/terminal_child.h"
#include "tests/terminal_model.h"

namespace {

char programName[] = "authen";

void Start() {
    char* argv[] = {programName, nullptr};
    StartProgram(1, argv);
}

void Write(const std::string& text) { ConsoleWrite(text.data(), static_cast<std::uint16_t>(text.size())); }

void WriteLine(const std::string& text) {
    ConsoleWriteLine(text.data(), static_cast<std::uint16_t>(text.size()));
}

// What a run left on a terminal that showed `fill` in every cell before it, after `before` had set
// the terminal's attributes.
TerminalModel Screen(const TerminalRun& run, const TerminalOptions& options, char fill = '#',
                     const std::string& before = "") {
    TerminalModel model(options.columns, options.rows, fill);
    model.Feed(before);
    model.Feed(run.terminal);
    return model;
}

constexpr int kBlack = 0;

// What the clear leaves: rows from `firstBlankRow` on blank, every cell on black, and the terminal's
// own attributes back at the end.
void ExpectCleared(const TerminalModel& screen, const TerminalOptions& options, int firstBlankRow) {
    EXPECT_TRUE(screen.Errors().empty()) << screen.Errors().front();
    for (int row = firstBlankRow; row <= options.rows; ++row) {
        EXPECT_EQ(screen.Row(row), "") << "row " << row;
    }
    for (int row = 1; row <= options.rows; ++row) {
        for (int column = 1; column <= options.columns; ++column) {
            ASSERT_EQ(screen.Background(row, column), kBlack) << "row " << row << ", column " << column;
        }
    }
    EXPECT_TRUE(screen.DefaultAttributes());
}

const std::string kReportLine = std::string("NAME.EXT") + '\0' + "... Authenticated";

TEST(TerminalConsole, ClearBlanksEveryRowTheLastIncludedInLightGreyOnBlackAndHomesTheCursor) {
    const TerminalOptions options;
    const TerminalRun run = RunOnTerminal(options, [] {
        Start();
        ConsoleClear();
        Write("A");
        EndProgram();
    });
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    const TerminalModel screen = Screen(run, options, '#', kColouredTerminal);
    ExpectCleared(screen, options, 2);
    EXPECT_EQ(screen.Row(1), "A");
    EXPECT_EQ(screen.Attribute(1, 1), kLightGrey);
    EXPECT_EQ(screen.CursorRow(), 1);
    EXPECT_EQ(screen.CursorColumn(), 2);
}

TEST(TerminalConsole, YellowAndLightGreyChangeOnlyTheForegroundOfLaterText) {
    const TerminalOptions options;
    const TerminalRun run = RunOnTerminal(options, [] {
        Start();
        ConsoleClear();
        Write("d");
        ConsoleSetForeground(kYellow);
        Write("YY");
        ConsoleSetForeground(kLightGrey);
        WriteLine("g");
        EndProgram();
    });
    ASSERT_TRUE(run.exited);
    EXPECT_NE(run.terminal.find("\x1b[93m"), std::string::npos);
    EXPECT_NE(run.terminal.find("\x1b[37m"), std::string::npos);
    const TerminalModel screen = Screen(run, options);
    EXPECT_TRUE(screen.Errors().empty()) << screen.Errors().front();
    EXPECT_EQ(screen.Row(1), "dYYg");
    // Black background throughout: the attribute is the foreground alone.
    EXPECT_EQ(screen.Attribute(1, 1), kLightGrey);
    EXPECT_EQ(screen.Attribute(1, 2), kYellow);
    EXPECT_EQ(screen.Attribute(1, 3), kYellow);
    EXPECT_EQ(screen.Attribute(1, 4), kLightGrey);
    // The shell gets its own attributes back.
    EXPECT_TRUE(screen.DefaultAttributes());
}

TEST(TerminalConsole, NulTakesOneBlankCell) {
    TerminalOptions options;
    options.columns = 40;
    const TerminalRun run = RunOnTerminal(options, [] {
        Start();
        ConsoleClear();
        WriteLine(kReportLine);
        Write("next");
        EndProgram();
    });
    const TerminalModel screen = Screen(run, options);
    EXPECT_TRUE(screen.Errors().empty()) << screen.Errors().front();
    EXPECT_EQ(screen.Row(1), "NAME.EXT ... Authenticated");
    EXPECT_EQ(screen.Row(2), "next");
}

struct Piece {
    std::string text;
    bool lineEnd;
};

struct WrapCase {
    const char* name;
    std::vector<Piece> pieces;
    std::vector<std::string> rows;  // rows 1.. of the 20-column screen
    int cursorRow;
    int cursorColumn;
};

void PrintTo(const WrapCase& param, std::ostream* out) { *out << param.name; }

class TerminalWrap : public testing::TestWithParam<WrapCase> {};

TEST_P(TerminalWrap, TextThatDoesNotFitStartsANewRowUnlessInColumnOne) {
    const WrapCase& wrap = GetParam();
    const TerminalOptions options;
    const TerminalRun run = RunOnTerminal(options, [&wrap] {
        Start();
        ConsoleClear();
        for (const Piece& piece : wrap.pieces) {
            Write(piece.text);
            if (piece.lineEnd) {
                ConsoleLineEnd();
            }
        }
        EndProgram();
    });
    const TerminalModel screen = Screen(run, options);
    EXPECT_TRUE(screen.Errors().empty()) << screen.Errors().front();
    for (std::size_t i = 0; i < wrap.rows.size(); ++i) {
        EXPECT_EQ(screen.Row(static_cast<int>(i) + 1), wrap.rows[i]) << "row " << i + 1;
    }
    EXPECT_EQ(screen.CursorRow(), wrap.cursorRow);
    EXPECT_EQ(screen.CursorColumn(), wrap.cursorColumn);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalWrap,
    testing::Values(WrapCase{"FitsExactly",
                             {{"0123456789", false}, {"abcdefghij", false}},
                             {"0123456789abcdefghij", ""},
                             1,
                             20},
                    WrapCase{"OneTooMany",
                             {{"0123456789", false}, {"abcdefghijk", false}},
                             {"0123456789", "abcdefghijk", ""},
                             2,
                             12},
                    WrapCase{"LongerThanARowFromColumnOne",
                             {{"0123456789abcdefghijKLMNO", false}, {"pq", false}},
                             {"0123456789abcdefghij", "KLMNOpq", ""},
                             2,
                             8},
                    WrapCase{"FullRowThenLineEndMovesOneRow",
                             {{"0123456789abcdefghij", true}, {"x", false}},
                             {"0123456789abcdefghij", "x", ""},
                             2,
                             2},
                    WrapCase{"NulCountsAsACell",
                             {{std::string("0123456789abcdefgh") + '\0', false}, {"ij", false}},
                             {"0123456789abcdefgh", "ij"},
                             2,
                             3}),
    [](const testing::TestParamInfo<WrapCase>& param) { return std::string(param.param.name); });

TEST(TerminalConsole, LineEndsScrollTheTextAreaAndLeaveTheLastRow) {
    const TerminalOptions options;
    const TerminalRun run = RunOnTerminal(options, [] {
        Start();
        ConsoleClear();
        // Something on the last row, as a status line would be.
        constexpr char kLastRow[] = "\x1b[6;1HSTATUS\x1b[H";
        (void)write(STDOUT_FILENO, kLastRow, sizeof kLastRow - 1);
        for (int line = 1; line <= 8; ++line) {
            WriteLine("line" + std::to_string(line));
        }
        Write("end");
        EndProgram();
    });
    ASSERT_TRUE(run.exited);
    const TerminalModel screen = Screen(run, options);
    EXPECT_TRUE(screen.Errors().empty()) << screen.Errors().front();
    const std::vector<std::string> expected = {"line5", "line6", "line7", "line8", "end", "STATUS"};
    for (int row = 1; row <= 6; ++row) {
        EXPECT_EQ(screen.Row(row), expected[static_cast<std::size_t>(row - 1)]) << "row " << row;
    }
    // At the end the shell gets the whole screen back, with the cursor where the program left it.
    EXPECT_TRUE(screen.WholeScreenScrolls());
    EXPECT_EQ(screen.CursorRow(), 5);
    EXPECT_EQ(screen.CursorColumn(), 4);
}

TEST(TerminalConsole, TerminalWithoutASizeIsTakenAs80By25) {
    TerminalOptions options;
    options.columns = 0;
    options.rows = 0;
    const TerminalRun run = RunOnTerminal(options, [] {
        Start();
        ConsoleClear();
        Write(std::string(79, 'a'));
        Write("bb");
        EndProgram();
    });
    EXPECT_NE(run.terminal.find("\x1b[1;24r"), std::string::npos);
    TerminalModel screen(80, 25, '#');
    screen.Feed(run.terminal);
    EXPECT_EQ(screen.Row(1), std::string(79, 'a'));
    EXPECT_EQ(screen.Row(2), "bb");
}

TEST(StreamConsole, RedirectedOutputLeavesOutNulAndEndsLinesWithCrLf) {
    const TerminalRun run = RunRedirected([] {
        Start();
        ConsoleClear();
        ConsoleSetForeground(kYellow);
        WriteLine(kReportLine);
        Write(std::string(100, 'w'));
        Write("more");
        ConsoleLineEnd();
        ConsoleSetForeground(kLightGrey);
        Write("tail");
        EndProgram();
    });
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.file, "NAME.EXT... Authenticated\r\n" + std::string(100, 'w') + "more\r\ntail");
}

TEST(StreamConsole, ClearStillReachesTheControllingTerminalInLightGreyOnBlack) {
    TerminalOptions options;
    options.outputToFile = true;
    const TerminalRun run = RunOnTerminal(options, [] {
        Start();
        ConsoleClear();
        WriteLine("text");
        EndProgram();
    });
    EXPECT_EQ(run.file, "text\r\n");
    ExpectCleared(Screen(run, options, '#', kColouredTerminal), options, 1);
}

struct TailCase {
    const char* name;
    std::vector<std::string> arguments;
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
        argv.push_back(nullptr);
        StartProgram(static_cast<int>(argv.size() - 1), argv.data());
        char area[kCommandTailAreaSize];
        for (char& byte : area) {
            byte = '\x55';
        }
        ReadCommandTailArea(area);
        (void)write(STDOUT_FILENO, area, sizeof area);
        _exit(0);
    });
    std::string expected = tail.text + '\r';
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

TEST(ProgramStart, CtrlCDoesNotInterruptTheRun) {
    const TerminalRun run = RunRedirected([] {
        Start();
        kill(getpid(), SIGINT);
        WriteLine("still here");
        EndProgram();
    });
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.file, "still here\r\n");
}

struct DispositionCase {
    const char* name;
    int signal;
    bool ignoredByTheCaller;  // SIG_IGN before the start, as nohup leaves SIGHUP
    bool restoredFirst;       // RestoreStartState before the signal
    bool survives;
};

void PrintTo(const DispositionCase& param, std::ostream* out) { *out << param.name; }

class StartDispositions : public testing::TestWithParam<DispositionCase> {};

TEST_P(StartDispositions, TheCallersDispositionIsKeptWhereIgnoredAndBackAfterRestore) {
    const DispositionCase& disposition = GetParam();
    const TerminalRun run = RunRedirected([&disposition] {
        if (disposition.ignoredByTheCaller) {
            signal(disposition.signal, SIG_IGN);
        }
        Start();
        if (disposition.restoredFirst) {
            RestoreStartState();
        }
        kill(getpid(), disposition.signal);
        _exit(0);
    });
    if (disposition.survives) {
        EXPECT_TRUE(run.exited) << strsignal(run.signal);
    } else {
        EXPECT_EQ(run.signal, disposition.signal);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartDispositions,
    testing::Values(DispositionCase{"CtrlCAfterRestore", SIGINT, false, true, false},
                    DispositionCase{"PipeAfterRestore", SIGPIPE, false, true, false},
                    DispositionCase{"HangupIgnoredByTheCaller", SIGHUP, true, false, true}),
    [](const testing::TestParamInfo<DispositionCase>& param) { return std::string(param.param.name); });

}  // namespace
