// The host console on a pseudo-terminal (read back through a small terminal model) and in its stream
// form; the command tail area and Ctrl-C at program start.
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

namespace {

// The subset of an xterm-like terminal that the console may use; anything else is recorded as an
// error, so a stray sequence fails the test.
class TerminalModel {
public:
    static constexpr int kDefaultColour = -1;

    TerminalModel(int columns, int rows, char fill)
        : columns_(columns), rows_(rows), bottom_(rows),
          cells_(static_cast<std::size_t>(columns * rows), Cell{fill, kDefaultColour}) {}

    void Feed(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const char byte = bytes[i];
            if (byte == '\x1b') {
                i = Escape(bytes, i + 1);
            } else if (byte == '\r') {
                column_ = 1;
                pendingWrap_ = false;
            } else if (byte == '\n') {
                LineFeed();
            } else if (static_cast<unsigned char>(byte) < 0x20 || byte == '\x7f') {
                errors_.push_back("control byte " + std::to_string(static_cast<int>(byte)));
            } else {
                Put(byte);
            }
        }
    }

    std::string Row(int row) const {
        std::string text;
        for (int column = 1; column <= columns_; ++column) {
            text += At(row, column).byte;
        }
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    int Colour(int row, int column) const { return At(row, column).colour; }
    int CursorRow() const { return row_; }
    int CursorColumn() const { return column_; }
    bool WholeScreenScrolls() const { return top_ == 1 && bottom_ == rows_; }
    int Foreground() const { return colour_; }
    bool BackgroundTouched() const { return backgroundTouched_; }
    const std::vector<std::string>& Errors() const { return errors_; }

private:
    struct Cell {
        char byte;
        int colour;
    };

    Cell& At(int row, int column) { return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)]; }
    const Cell& At(int row, int column) const {
        return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
    }

    void LineFeed() {
        pendingWrap_ = false;
        if (row_ != bottom_) {
            row_ = row_ < rows_ ? row_ + 1 : row_;
            return;
        }
        for (int row = top_; row < bottom_; ++row) {
            for (int column = 1; column <= columns_; ++column) {
                At(row, column) = At(row + 1, column);
            }
        }
        for (int column = 1; column <= columns_; ++column) {
            At(bottom_, column) = Cell{' ', kDefaultColour};
        }
    }

    void Put(char byte) {
        if (pendingWrap_) {
            column_ = 1;
            LineFeed();
        }
        At(row_, column_) = Cell{byte, colour_};
        if (column_ == columns_) {
            pendingWrap_ = true;
        } else {
            ++column_;
        }
    }

    std::size_t Escape(const std::string& bytes, std::size_t i) {
        if (i < bytes.size() && bytes[i] == '7') {
            savedRow_ = row_;
            savedColumn_ = column_;
            return i;
        }
        if (i < bytes.size() && bytes[i] == '8') {
            row_ = savedRow_;
            column_ = savedColumn_;
            return i;
        }
        if (i >= bytes.size() || bytes[i] != '[') {
            errors_.push_back("escape without CSI");
            return i;
        }
        std::vector<int> parameters;
        std::string number;
        ++i;
        for (; i < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[i])) || bytes[i] == ';');
             ++i) {
            if (bytes[i] == ';') {
                parameters.push_back(number.empty() ? 0 : std::stoi(number));
                number.clear();
            } else {
                number += bytes[i];
            }
        }
        if (!number.empty()) {
            parameters.push_back(std::stoi(number));
        }
        const char final = i < bytes.size() ? bytes[i] : '\0';
        auto parameter = [&](std::size_t index, int fallback) {
            return index < parameters.size() && parameters[index] != 0 ? parameters[index] : fallback;
        };
        pendingWrap_ = false;
        switch (final) {
        case 'H':
            row_ = parameter(0, 1);
            column_ = parameter(1, 1);
            break;
        case 'J':
            if (parameter(0, 0) != 2) {
                errors_.push_back("partial erase");
            }
            for (Cell& cell : cells_) {
                cell = Cell{' ', kDefaultColour};
            }
            break;
        case 'r':
            top_ = parameter(0, 1);
            bottom_ = parameter(1, rows_);
            row_ = 1;
            column_ = 1;
            break;
        case 'm':
            Graphics(parameters);
            break;
        default:
            errors_.push_back(std::string("CSI final ") + final);
        }
        return i;
    }

    void Graphics(const std::vector<int>& parameters) {
        // ANSI hue order back to the 16-colour text palette.
        constexpr int kPaletteOfHue[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        for (int value : parameters.empty() ? std::vector<int>{0} : parameters) {
            if (value == 0 || value == 39) {
                colour_ = kDefaultColour;
                backgroundTouched_ = backgroundTouched_ || value == 0;
            } else if (value >= 30 && value <= 37) {
                colour_ = kPaletteOfHue[value - 30];
            } else if (value >= 90 && value <= 97) {
                colour_ = 8 + kPaletteOfHue[value - 90];
            } else if ((value >= 40 && value <= 49) || (value >= 100 && value <= 107)) {
                backgroundTouched_ = true;
            } else {
                errors_.push_back("SGR " + std::to_string(value));
            }
        }
    }

    int columns_;
    int rows_;
    int top_ = 1;
    int bottom_;
    int row_ = 1;
    int column_ = 1;
    int savedRow_ = 1;
    int savedColumn_ = 1;
    bool pendingWrap_ = false;
    int colour_ = kDefaultColour;
    bool backgroundTouched_ = false;
    std::vector<Cell> cells_;
    std::vector<std::string> errors_;
};

char programName[] = "authen";

void Start() {
    char* argv[] = {programName, nullptr};
    StartProgram(1, argv);
}

void Write(const std::string& text) { ConsoleWrite(text.data(), static_cast<std::uint16_t>(text.size())); }

void WriteLine(const std::string& text) {
    ConsoleWriteLine(text.data(), static_cast<std::uint16_t>(text.size()));
}

// What a run left on a terminal that showed `fill` in every cell before it.
TerminalModel Screen(const TerminalRun& run, const TerminalOptions& options, char fill = '#') {
    TerminalModel model(options.columns, options.rows, fill);
    model.Feed(run.terminal);
    return model;
}

const std::string kReportLine = std::string("NAME.EXT") + '\0' + "... Authenticated";

TEST(TerminalConsole, ClearBlanksEveryRowTheLastIncludedAndHomesTheCursor) {
    const TerminalOptions options;
    const TerminalRun run = RunOnTerminal(options, [] {
        Start();
        ConsoleClear();
        Write("A");
        EndProgram();
    });
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    const TerminalModel screen = Screen(run, options);
    EXPECT_TRUE(screen.Errors().empty()) << screen.Errors().front();
    EXPECT_EQ(screen.Row(1), "A");
    for (int row = 2; row <= options.rows; ++row) {
        EXPECT_EQ(screen.Row(row), "") << "row " << row;
    }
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
    EXPECT_FALSE(screen.BackgroundTouched());
    EXPECT_EQ(screen.Row(1), "dYYg");
    EXPECT_EQ(screen.Colour(1, 1), TerminalModel::kDefaultColour);
    EXPECT_EQ(screen.Colour(1, 2), kYellow);
    EXPECT_EQ(screen.Colour(1, 3), kYellow);
    EXPECT_EQ(screen.Colour(1, 4), kLightGrey);
    // The shell gets its own foreground back.
    EXPECT_EQ(screen.Foreground(), TerminalModel::kDefaultColour);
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
    testing::Values(
        WrapCase{"FitsExactly", {{"0123456789", false}, {"abcdefghij", false}},
                 {"0123456789abcdefghij", ""}, 1, 20},
        WrapCase{"OneTooMany", {{"0123456789", false}, {"abcdefghijk", false}},
                 {"0123456789", "abcdefghijk", ""}, 2, 12},
        WrapCase{"LongerThanARowFromColumnOne", {{"0123456789abcdefghijKLMNO", false}, {"pq", false}},
                 {"0123456789abcdefghij", "KLMNOpq", ""}, 2, 8},
        WrapCase{"FullRowThenLineEndMovesOneRow", {{"0123456789abcdefghij", true}, {"x", false}},
                 {"0123456789abcdefghij", "x", ""}, 2, 2},
        WrapCase{"NulCountsAsACell", {{std::string("0123456789abcdefgh") + '\0', false}, {"ij", false}},
                 {"0123456789abcdefgh", "ij"}, 2, 3}),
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

TEST(StreamConsole, ClearStillReachesTheControllingTerminal) {
    TerminalOptions options;
    options.outputToFile = true;
    const TerminalRun run = RunOnTerminal(options, [] {
        Start();
        ConsoleClear();
        WriteLine("text");
        EndProgram();
    });
    EXPECT_EQ(run.file, "text\r\n");
    const TerminalModel screen = Screen(run, options);
    EXPECT_TRUE(screen.Errors().empty()) << screen.Errors().front();
    for (int row = 1; row <= options.rows; ++row) {
        EXPECT_EQ(screen.Row(row), "") << "row " << row;
    }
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
                    TailCase{"JustFits", {std::string(125, 'x')}, " " + std::string(125, 'x')},
                    TailCase{"CutTo126Bytes", {std::string(100, 'x'), std::string(100, 'y')},
                             " " + std::string(100, 'x') + " " + std::string(24, 'y')}),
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

}  // namespace
