// The host console on a pseudo-terminal (read back through a small terminal model) and in its stream
// form, and across a stop of the run by the terminal.
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/configuration.h"
#include "platform/console.h"
#include "platform/host/console.h"
#include "platform/host/interrupt.h"
#include "platform/host/program_end.h"
#include "platform/host/program_start.h"
#include "platform/program_end.h"
#include "tests/host_call.h"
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

constexpr int kOwnColour = TerminalModel::kDefaultColour;
constexpr tcflag_t kLineModeWithEcho = ICANON | ECHO | ISIG;

// What the clear leaves: rows from `firstBlankRow` on blank, every cell on the terminal's own
// background, and the terminal's own attributes back at the end.
void ExpectCleared(const TerminalModel& screen, const TerminalOptions& options, int firstBlankRow) {
    EXPECT_TRUE(screen.Errors().empty()) << screen.Errors().front();
    for (int row = firstBlankRow; row <= options.rows; ++row) {
        EXPECT_EQ(screen.Row(row), "") << "row " << row;
    }
    for (int row = 1; row <= options.rows; ++row) {
        for (int column = 1; column <= options.columns; ++column) {
            ASSERT_EQ(screen.Background(row, column), kOwnColour) << "row " << row << ", column " << column;
        }
    }
    EXPECT_TRUE(screen.DefaultAttributes());
}

const std::string kReportLine = std::string("NAME.EXT") + '\0' + "... Authenticated";

TEST(TerminalConsole, ClearBlanksEveryRowTheLastIncludedInTheTerminalsOwnColoursAndHomesTheCursor) {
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
    EXPECT_EQ(screen.Colour(1, 1), kOwnColour);
    EXPECT_EQ(screen.CursorRow(), 1);
    EXPECT_EQ(screen.CursorColumn(), 2);
}

struct TerminalKindCase {
    const char* name;
    const char* term;
    const char* noColor;
    bool screen;    // clear, text area and colours by control sequences; else plain text
    int yellow;     // the colour that colour 14 shows in
    bool graphics;  // any SGR sequence at all
};

void PrintTo(const TerminalKindCase& param, std::ostream* out) { *out << param.name; }

class TerminalKind : public testing::TestWithParam<TerminalKindCase> {};

constexpr int kBrightYellow = 14;
const std::string kLongPiece = "0123456789abcdefghijKLMNO";

// Colour 14 then colour 7 around a name and its 00h, then a piece longer than the 20-column row.
TEST_P(TerminalKind, SequencesFromTerminfoOrNoneAtAll) {
    const TerminalKindCase& kind = GetParam();
    TerminalOptions options;
    options.term = kind.term;
    options.noColor = kind.noColor;
    const TerminalRun run = RunOnTerminal(options, [] {
        Start();
        ConsoleClear();
        Write("d");
        ConsoleSetForeground(kYellow);
        Write(std::string("YY") + '\0');
        ConsoleSetForeground(kLightGrey);
        WriteLine("g");
        Write(kLongPiece);
        EndProgram();
    });
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.finalLocalModes & kLineModeWithEcho, kLineModeWithEcho);
    if (!kind.screen) {
        EXPECT_EQ(run.terminal, "dYY g\r\n" + kLongPiece.substr(0, 20) + "\r\n" + kLongPiece.substr(20));
        return;
    }
    // Without colours the terminal's attributes are the user's, whatever they were.
    const TerminalModel screen = Screen(run, options, '#', kind.graphics ? kColouredTerminal : "");
    ExpectCleared(screen, options, 4);
    EXPECT_EQ(screen.Row(1), "dYY g");
    EXPECT_EQ(screen.Row(2), kLongPiece.substr(0, 20));
    EXPECT_EQ(screen.Row(3), kLongPiece.substr(20));
    const int expected[] = {kOwnColour, kind.yellow, kind.yellow, kind.yellow, kOwnColour, kOwnColour};
    for (int column = 1; column <= 6; ++column) {
        EXPECT_EQ(screen.Colour(1, column), expected[column - 1]) << "column " << column;
    }
    EXPECT_TRUE(screen.WholeScreenScrolls());
    EXPECT_EQ(screen.SawGraphics(), kind.graphics) << run.terminal;
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TerminalKind,
    testing::Values(
        TerminalKindCase{"SixteenColoursOrMore", "xterm-256color", nullptr, true, kBrightYellow, true},
        TerminalKindCase{"EightColoursBoldForBright", "xterm", nullptr, true, kBrightYellow, true},
        TerminalKindCase{"NoColoursAtAll", "vt100", nullptr, true, kOwnColour, true},
        TerminalKindCase{"NoColorSet", "xterm-256color", "1", true, kOwnColour, false},
        TerminalKindCase{"NoColorEmpty", "xterm-256color", "", true, kBrightYellow, true},
        // No screen without a scrolling region, though cons25 clears, places and saves the cursor.
        TerminalKindCase{"NoScrollingRegion", "cons25", nullptr, false, kOwnColour, false},
        TerminalKindCase{"Dumb", "dumb", nullptr, false, kOwnColour, false},
        TerminalKindCase{"TermUnset", nullptr, nullptr, false, kOwnColour, false},
        TerminalKindCase{"NoSuchEntry", "no-such-terminal", nullptr, false, kOwnColour, false}),
    [](const testing::TestParamInfo<TerminalKindCase>& param) { return std::string(param.param.name); });

// On an 8-colour terminal a bright colour is its hue in bold, so a dark colour after it (green here)
// ends the bold first; with 16 colours or more each has its own number.
TEST(TerminalConsole, ADarkColourAfterABrightOneShowsDark) {
    constexpr std::uint8_t kGreen = 2;
    for (const char* term : {"xterm", "xterm-256color"}) {
        SCOPED_TRACE(term);
        TerminalOptions options;
        options.term = term;
        const TerminalRun run = RunOnTerminal(options, [] {
            Start();
            ConsoleClear();
            ConsoleSetForeground(kYellow);
            Write("Y");
            ConsoleSetForeground(kGreen);
            Write("g");
            ConsoleSetForeground(kLightGrey);
            EndProgram();
        });
        ASSERT_TRUE(run.exited);
        const TerminalModel screen = Screen(run, options);
        EXPECT_EQ(screen.Colour(1, 1), kBrightYellow) << run.terminal;
        EXPECT_EQ(screen.Colour(1, 2), kGreen) << run.terminal;
        EXPECT_TRUE(screen.DefaultAttributes());
    }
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

// Any scrolling region (ESC [ top ; bottom r) in `bytes`.
bool SetsARegion(const std::string& bytes) {
    for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
        std::size_t end = at + 2;
        while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) {
            ++end;
        }
        if (end < bytes.size() && bytes[end] == 'r') {
            return true;
        }
    }
    return false;
}

// A window without a size (0 by 0, as on a serial line), or with one row only (no text area above
// the last row): the text wraps as on the fallback screen of 80 by 25, and the terminal gets no
// scrolling region, neither at the start nor at the end, since none would be the window's. A window
// that gets its size only after the clear gets none either: the clear set no text area to keep.
TEST(TerminalConsole, TerminalWithoutAUsableSizeGetsNoRegionAndWrapsAt80) {
    for (const auto& [rows, sizedAfterTheClear] : {std::pair{0, false}, {1, false}, {0, true}}) {
        SCOPED_TRACE(testing::Message() << rows << " rows" << (sizedAfterTheClear ? ", then 80 by 24" : ""));
        TerminalOptions options;
        options.columns = rows == 0 ? 0 : 80;
        options.rows = static_cast<unsigned short>(rows);
        const TerminalRun run = RunOnTerminal(options, [sizedAfterTheClear] {
            Start();
            ConsoleClear();
            if (sizedAfterTheClear) {
                winsize size{};
                size.ws_col = 80;
                size.ws_row = 24;
                ioctl(STDOUT_FILENO, TIOCSWINSZ, &size);
                FlushConsole();
            }
            Write(std::string(79, 'a'));
            Write("bb");
            EndProgram();
        });
        ASSERT_TRUE(run.exited);
        EXPECT_FALSE(SetsARegion(run.terminal)) << run.terminal;
        TerminalModel screen(80, 25, '#');
        screen.Feed(run.terminal);
        EXPECT_TRUE(screen.Errors().empty()) << screen.Errors().front();
        EXPECT_EQ(screen.Row(1), std::string(79, 'a'));
        EXPECT_EQ(screen.Row(2), "bb");
        EXPECT_EQ(screen.Row(3), "");
    }
}

// What comes after the window grew: the program's end, or an end by a signal once the run has issued
// a DOS service (a long read of a file) or ended a line it had written before the resize.
enum class AfterTheResize { ProgramEnd, DosServiceThenSignal, LineEndThenSignal };
const char* const kAfterTheResize[] = {"the program's end", "a DOS service, then a signal",
                                       "a line end, then a signal"};

// The shell's whole screen is the window's size at the end, not at the start. A signal's end cannot
// follow the resize itself: the DOS service or the line end before it has, without waiting for more
// text.
TEST(TerminalConsole, WindowResizedDuringTheRunGetsItsWholeScreenBack) {
    for (const AfterTheResize after : {AfterTheResize::ProgramEnd, AfterTheResize::DosServiceThenSignal,
                                       AfterTheResize::LineEndThenSignal}) {
        SCOPED_TRACE(kAfterTheResize[static_cast<int>(after)]);
        TerminalOptions options;
        options.rows = 9;
        const TerminalRun run = RunOnTerminal(options, [after] {
            Start();
            ConsoleClear();
            Write("a");
            if (after != AfterTheResize::LineEndThenSignal) {
                ConsoleLineEnd();
            }
            winsize larger{};
            larger.ws_col = 20;
            larger.ws_row = 12;
            ioctl(STDOUT_FILENO, TIOCSWINSZ, &larger);
            if (after == AfterTheResize::DosServiceThenSignal) {
                constexpr std::uint16_t kGetDosVersion = 0x3000;
                HostCall(kGetDosVersion);
                raise(SIGTERM);
            } else if (after == AfterTheResize::LineEndThenSignal) {
                ConsoleLineEnd();
                raise(SIGTERM);
            }
            EndProgram();
        });
        const bool bySignal = after != AfterTheResize::ProgramEnd;
        EXPECT_EQ(run.signal, bySignal ? SIGTERM : 0) << strsignal(run.signal);
        TerminalModel screen(20, 12, '#');
        screen.Feed(run.terminal);
        EXPECT_TRUE(screen.Errors().empty()) << screen.Errors().front();
        EXPECT_TRUE(screen.WholeScreenScrolls()) << run.terminal;
        if (!bySignal) {
            EXPECT_EQ(screen.CursorRow(), 2);
            EXPECT_EQ(screen.CursorColumn(), 1);
        }
    }
}

// A window whose size becomes unknown during the run (`stty rows 0 cols 0`) keeps the size the run
// knew: the text still wraps at its width, and the end gives back the whole of its screen.
TEST(TerminalConsole, WindowWhoseSizeBecomesUnknownKeepsTheSizeLastKnown) {
    TerminalOptions options;
    options.rows = 9;
    const TerminalRun run = RunOnTerminal(options, [] {
        Start();
        ConsoleClear();
        WriteLine("a");
        winsize unknown{};
        ioctl(STDOUT_FILENO, TIOCSWINSZ, &unknown);
        FlushConsole();
        Write(std::string(25, 'b'));
        EndProgram();
    });
    ASSERT_TRUE(run.exited) << strsignal(run.signal);
    TerminalModel screen(20, 9, '#');
    screen.Feed(run.terminal);
    EXPECT_TRUE(screen.Errors().empty()) << screen.Errors().front();
    EXPECT_TRUE(screen.WholeScreenScrolls()) << run.terminal;
    EXPECT_EQ(screen.Row(2), std::string(20, 'b'));
    EXPECT_EQ(screen.Row(3), "bbbbb");
}

// More colour changes on one line than the console holds at once: each piece still in its colour.
TEST(TerminalConsole, EveryColourChangeOfALongLineTakesEffect) {
    constexpr int kChanges = 21;
    TerminalOptions options;
    options.columns = 40;
    const TerminalRun run = RunOnTerminal(options, [] {
        Start();
        ConsoleClear();
        for (int i = 0; i < kChanges; ++i) {
            ConsoleSetForeground(i % 2 == 0 ? kYellow : kLightGrey);
            Write(std::string(1, static_cast<char>('a' + i)));
        }
        EndProgram();
    });
    ASSERT_TRUE(run.exited) << strsignal(run.signal);
    const TerminalModel screen = Screen(run, options);
    EXPECT_TRUE(screen.Errors().empty()) << screen.Errors().front();
    EXPECT_EQ(screen.Row(1), "abcdefghijklmnopqrstu");
    for (int column = 1; column <= kChanges; ++column) {
        EXPECT_EQ(screen.Colour(1, column), column % 2 == 1 ? kBrightYellow : kOwnColour)
            << "column " << column;
    }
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

struct ControllingClearCase {
    const char* name;
    const char* term;
    const char* noColor;
    TerminalJob job;
    bool cleared;
    bool graphics;
};

void PrintTo(const ControllingClearCase& param, std::ostream* out) { *out << param.name; }

class ControllingTerminalClear : public testing::TestWithParam<ControllingClearCase> {};

// `authen > log`: the clear still reaches the terminal, with ECMA-48's sequences (the entry is not
// loaded for a redirected run), unless TERM says they mean nothing there or the run is in the
// background (`authen > log &`, where `stty tostop` would stop it for good).
TEST_P(ControllingTerminalClear, ReachesTheTerminalOnlyWhereItIsOursAndTakesSequences) {
    const ControllingClearCase& clear = GetParam();
    TerminalOptions options;
    options.outputToFile = true;
    options.term = clear.term;
    options.noColor = clear.noColor;
    options.job = clear.job;
    options.tostop = true;
    const TerminalRun run = RunOnTerminal(options, [] {
        Start();
        ConsoleClear();
        WriteLine("text");
        EndProgram();
    });
    ASSERT_TRUE(run.exited) << "stopped or killed";
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.file, "text\r\n");
    EXPECT_EQ(run.finalLocalModes & kLineModeWithEcho, kLineModeWithEcho);
    if (!clear.cleared) {
        EXPECT_EQ(run.terminal, "");
        return;
    }
    const TerminalModel screen = Screen(run, options, '#', clear.graphics ? kColouredTerminal : "");
    EXPECT_EQ(screen.SawGraphics(), clear.graphics);
    if (clear.graphics) {
        ExpectCleared(screen, options, 1);
    } else {
        EXPECT_EQ(screen.Row(1), "");
        EXPECT_EQ(screen.Row(options.rows), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ControllingTerminalClear,
    testing::Values(
        ControllingClearCase{"Foreground", "xterm-256color", nullptr, TerminalJob::Foreground, true, true},
        ControllingClearCase{"NoColor", "xterm-256color", "1", TerminalJob::Foreground, true, false},
        ControllingClearCase{"Dumb", "dumb", nullptr, TerminalJob::Foreground, false, false},
        ControllingClearCase{"TermUnset", nullptr, nullptr, TerminalJob::Foreground, false, false},
        ControllingClearCase{"Background", "xterm-256color", nullptr, TerminalJob::Background, false, false}),
    [](const testing::TestParamInfo<ControllingClearCase>& param) { return std::string(param.param.name); });

// `authen &`: the terminal is not the program's, so its text goes out in the stream form, and the
// terminal's modes stay the foreground's.
TEST(BackgroundConsole, WritesTheStreamFormAndLeavesTheTerminalAlone) {
    TerminalOptions options;
    options.job = TerminalJob::Background;
    const TerminalRun run = RunOnTerminal(options, [] {
        Start();
        ConsoleClear();
        ConsoleSetForeground(kYellow);
        WriteLine(kReportLine);
        EndProgram();
    });
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.terminal, "NAME.EXT... Authenticated\r\n");
    EXPECT_EQ(run.finalLocalModes & kLineModeWithEcho, kLineModeWithEcho);
}

// "one", then "ab" in yellow with the cursor after it, then the stop (`raise`, or a wait for Enter while
// Ctrl-Z is typed), then "cd" on in yellow and five more lines on an 8-row screen.
void TextAroundAStop(bool raiseTheStop) {
    Start();
    ConsoleClear();
    WriteLine("one");
    ConsoleSetForeground(kYellow);
    Write("ab");
    FlushConsole();
    if (raiseTheStop) {
        raise(SIGTSTP);
    } else {
        char key = 0;
        while (read(STDIN_FILENO, &key, 1) != 1 || key != '\n') {
        }
    }
    Write("cd");
    ConsoleSetForeground(kLightGrey);
    ConsoleLineEnd();
    for (const char* line : {"l1", "l2", "l3", "l4", "l5"}) {
        WriteLine(line);
    }
    EndProgram();
}

TerminalOptions AroundAStop() {
    TerminalOptions options;
    options.rows = 8;
    return options;
}

// The run took its terminal back after the stop: the cursor where it stood ("cd" right after "ab",
// in yellow still), the text area again (one scroll of rows 1 to 7, the last row untouched), and
// everything handed back at the end.
void ExpectWentOnWhereItStood(const TerminalRun& run, const TerminalOptions& options) {
    ASSERT_TRUE(run.exited) << strsignal(run.signal) << ": " << run.terminal;
    EXPECT_EQ(run.exitCode, 0);
    const TerminalModel screen = Screen(run, options);
    EXPECT_TRUE(screen.Errors().empty()) << screen.Errors().front();
    const std::vector<std::string> rows = {"abcd", "l1", "l2", "l3", "l4", "l5", "", ""};
    for (int row = 1; row <= options.rows; ++row) {
        EXPECT_EQ(screen.Row(row), rows[static_cast<std::size_t>(row - 1)]) << "row " << row;
    }
    for (int column = 1; column <= 4; ++column) {
        EXPECT_EQ(screen.Colour(1, column), kBrightYellow) << "column " << column;
    }
    EXPECT_EQ(screen.Colour(2, 1), kOwnColour);
    EXPECT_TRUE(screen.WholeScreenScrolls());
    EXPECT_TRUE(screen.DefaultAttributes());
    EXPECT_EQ(run.finalLocalModes & kLineModeWithEcho, kLineModeWithEcho);
}

// What the shell had while the job was stopped: line mode with echo, its whole screen, its colours.
void ExpectHandedBackForTheStop(const TerminalRun& run, const TerminalOptions& options) {
    EXPECT_EQ(run.localModesAtStop & kLineModeWithEcho, kLineModeWithEcho);
    TerminalModel atStop(options.columns, options.rows, '#');
    atStop.Feed(run.atStop);
    EXPECT_TRUE(atStop.Errors().empty()) << atStop.Errors().front();
    EXPECT_TRUE(atStop.WholeScreenScrolls());
    EXPECT_TRUE(atStop.DefaultAttributes());
    EXPECT_EQ(atStop.CursorRow(), 2);
    EXPECT_EQ(atStop.CursorColumn(), 3);
}

// Ctrl-Z typed while the run waits: in a shell's job it stops after handing the terminal back and
// takes it again when continued in the foreground. As the session leader (`xterm -e authen`) the
// kernel does not stop it: it hands the terminal back and takes it again at once.
TEST(TerminalStop, CtrlZHandsTheTerminalBackAndTheContinuationTakesItAgain) {
    for (const TerminalJob job : {TerminalJob::Foreground, TerminalJob::SessionLeader}) {
        SCOPED_TRACE(job == TerminalJob::Foreground ? "a shell's job" : "session leader");
        TerminalOptions options = AroundAStop();
        options.job = job;
        options.signal = SIGTSTP;
        options.signalTyped = true;
        options.signalAfter = "ab";
        if (job == TerminalJob::Foreground) {
            options.typeAfterContinue = "\n";
        } else {
            options.typeAfter = "\x1b[93m";  // the yellow taken again, last
            options.keys = "\n";
        }
        const TerminalRun run = RunOnTerminal(options, [] { TextAroundAStop(false); });
        ASSERT_EQ(run.stopped, job == TerminalJob::Foreground) << run.terminal;
        if (run.stopped) {
            ExpectHandedBackForTheStop(run, options);
        }
        ExpectWentOnWhereItStood(run, options);
    }
}

// `bg`, then `fg` once the job stopped again for writing in the background (`stty tostop`): the
// continuation in the foreground takes the terminal again.
TEST(TerminalStop, BroughtBackToTheForegroundTakesTheTerminalAgain) {
    TerminalOptions options = AroundAStop();
    options.job = TerminalJob::Foreground;
    options.continueInBackground = true;
    options.foregroundAtSecondStop = true;
    options.tostop = true;
    const TerminalRun run = RunOnTerminal(options, [] { TextAroundAStop(true); });
    ASSERT_TRUE(run.stopped) << run.terminal;
    ExpectHandedBackForTheStop(run, options);
    ExpectWentOnWhereItStood(run, options);
}

// Any scrolling region set in `bytes`, in order.
std::vector<std::string> Regions(const std::string& bytes) {
    std::vector<std::string> regions;
    for (std::size_t at = bytes.find("\x1b[1;"); at != std::string::npos;
         at = bytes.find("\x1b[1;", at + 1)) {
        const std::size_t end = bytes.find_first_not_of("0123456789", at + 4);
        if (end != std::string::npos && bytes[end] == 'r') {
            regions.push_back(bytes.substr(at, end + 1 - at));
        }
    }
    return regions;
}

// A window of 40 rows at the stop, 24 when the job is continued (`fg`): a stopped job gets no
// SIGWINCH, so the continuation reads the size itself, and the first region it sets, before the text
// written next, is the 24-row window's text area; the end gives the shell the whole of it.
TEST(TerminalStop, AWindowResizedWhileStoppedGetsItsOwnRegionOnceContinued) {
    TerminalOptions options;
    options.rows = 40;
    options.job = TerminalJob::Foreground;
    options.resizeWhileStoppedColumns = options.columns;
    options.resizeWhileStoppedRows = 24;
    const TerminalRun run = RunOnTerminal(options, [] {
        Start();
        ConsoleClear();
        WriteLine("one");
        raise(SIGTSTP);
        WriteLine("two");
        EndProgram();
    });
    ASSERT_TRUE(run.stopped) << run.terminal;
    ASSERT_TRUE(run.exited) << strsignal(run.signal);
    EXPECT_EQ(Regions(run.atStop), (std::vector<std::string>{"\x1b[1;39r", "\x1b[1;40r"}));
    const std::string continued = run.terminal.substr(run.atStop.size());
    EXPECT_EQ(Regions(continued), (std::vector<std::string>{"\x1b[1;23r", "\x1b[1;24r"}));
    EXPECT_LT(continued.find("\x1b[1;23r"), continued.find("two")) << "text written before its text area";
    TerminalModel screen(options.columns, 24, '#');
    screen.Feed(run.terminal);
    EXPECT_TRUE(screen.Errors().empty()) << screen.Errors().front();
    EXPECT_TRUE(screen.WholeScreenScrolls());
    EXPECT_EQ(screen.Row(2), "two");
}

// A window narrowed from 20 columns to 10 while the job is stopped, its height kept: once continued,
// the run places text by the new width, so a piece that does not fit in the rest of the row starts
// the next one.
TEST(TerminalStop, AWindowNarrowedWhileStoppedPlacesTheTextByItsNewWidth) {
    TerminalOptions options;
    options.job = TerminalJob::Foreground;
    options.resizeWhileStoppedColumns = 10;
    options.resizeWhileStoppedRows = options.rows;
    const TerminalRun run = RunOnTerminal(options, [] {
        Start();
        ConsoleClear();
        raise(SIGTSTP);
        Write("12345678");
        Write("abcd");
        EndProgram();
    });
    ASSERT_TRUE(run.stopped) << run.terminal;
    ASSERT_TRUE(run.exited) << strsignal(run.signal);
    TerminalModel screen(10, options.rows, '#');
    screen.Feed(run.terminal);
    EXPECT_TRUE(screen.Errors().empty()) << screen.Errors().front();
    EXPECT_EQ(screen.Row(1), "12345678");
    EXPECT_EQ(screen.Row(2), "abcd");
}

// Stopped before its clear and continued: no text area was handed back, so none is taken.
TEST(TerminalStop, AStopBeforeTheClearTakesNoTextAreaAtTheContinuation) {
    TerminalOptions options;
    options.job = TerminalJob::Foreground;
    const TerminalRun run = RunOnTerminal(options, [] {
        Start();
        raise(SIGTSTP);
        WriteLine("one");
        EndProgram();
    });
    ASSERT_TRUE(run.stopped) << run.terminal;
    ASSERT_TRUE(run.exited) << strsignal(run.signal);
    EXPECT_FALSE(SetsARegion(run.terminal)) << run.terminal;
}

// A flood of SIGWINCH through the key prompt's pause and after it: the pause still ends at its
// deadline, so a key typed once, well after it, is the prompt's key and is not flushed.
TEST(KeyPrompt, AFloodOfResizeSignalsDoesNotStretchThePause) {
    TerminalOptions options;
    options.typeAfter = "Hit any key to return to system";
    options.typeAfterMilliseconds = 1200;
    options.typeOnce = true;
    const TerminalRun run = RunOnTerminal(options, [] {
        Start();
        const pid_t program = getpid();
        if (fork() == 0) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            while (std::chrono::steady_clock::now() < end && kill(program, SIGWINCH) == 0) {
            }
            _exit(0);
        }
        TakeClosingSteps(true, 0);
    });
    EXPECT_TRUE(run.typedAfter);
    ASSERT_TRUE(run.exited) << "the key typed after the pause was flushed: " << strsignal(run.signal);
    EXPECT_EQ(run.exitCode, 0);
}

// Keys typed at every look from the moment the prompt shows: those of the pause are emptied from the
// type-ahead, so the prompt holds for the pause at least before a key answers it.
TEST(KeyPrompt, KeysTypedDuringThePauseAreNoAnswer) {
    TerminalOptions options;
    options.typeAfter = "Hit any key to return to system";
    const auto start = std::chrono::steady_clock::now();
    const TerminalRun run = RunOnTerminal(options, [] {
        Start();
        TakeClosingSteps(true, 0);
    });
    const auto lasted = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(run.exited) << strsignal(run.signal);
    EXPECT_TRUE(run.typedAfter);
    EXPECT_GE(lasted, std::chrono::milliseconds(AUTHEN_KEY_PROMPT_PAUSE_MS));
}

// A run in yellow stopped by `stop` and continued in the background (`bg`), then ended.
TerminalRun StoppedAndContinuedInTheBackground(int stop) {
    TerminalOptions options;
    options.job = TerminalJob::Foreground;
    options.continueInBackground = true;
    return RunOnTerminal(options, [stop] {
        Start();
        ConsoleClear();
        ConsoleSetForeground(kYellow);
        Write("ab");
        FlushConsole();
        raise(stop);
        EndProgram();
    });
}

// `bg` after the stop: the terminal belongs to the shell, so the run leaves its modes and its screen
// as the stop left them, and owes nothing at the end.
TEST(TerminalStop, ContinuedInTheBackgroundLeavesTheTerminalToTheShell) {
    const TerminalRun run = StoppedAndContinuedInTheBackground(SIGTSTP);
    ASSERT_TRUE(run.stopped) << run.terminal;
    ASSERT_TRUE(run.exited) << strsignal(run.signal);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.terminal, run.atStop) << "written after the stop";
    EXPECT_EQ(run.finalLocalModes & kLineModeWithEcho, kLineModeWithEcho);
    const TerminalModel screen = Screen(run, TerminalOptions{});
    EXPECT_TRUE(screen.WholeScreenScrolls());
    EXPECT_TRUE(screen.DefaultAttributes());
}

// SIGSTOP (`kill -STOP`) cannot be caught: the terminal keeps the run's modes. Continued in the
// background, the run ends without touching them, since a background job that changes a terminal's
// modes is stopped (SIGTTOU); the shell puts its own back.
TEST(TerminalStop, StoppedUncaughtAndContinuedInTheBackgroundEndsWithoutTouchingTheModes) {
    const TerminalRun run = StoppedAndContinuedInTheBackground(SIGSTOP);
    ASSERT_TRUE(run.stopped) << run.terminal;
    ASSERT_TRUE(run.exited) << "stopped again or killed: " << strsignal(run.signal);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.finalLocalModes & ECHO, 0u) << "the modes were changed from the background";
}

}  // namespace
