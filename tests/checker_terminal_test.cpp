// The checker on a pseudo-terminal and into a pipe that nobody reads: colours, typed keys, signals,
// stops, background jobs, a file-size limit and a vanished reader must not change the outcome, and
// the terminal is handed back at every end.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/preloaded.h"
#include "tests/program_run.h"
#include "tests/release_texts.h"
#include "tests/terminal_child.h"
#include "tests/terminal_model.h"

namespace {

constexpr unsigned short kColumns = 40;
constexpr unsigned short kRows = 10;
constexpr int kOwnColour = TerminalModel::kDefaultColour;
constexpr int kBrightYellow = 14;
constexpr tcflag_t kLineModeWithEcho = ICANON | ECHO | ISIG;
const std::string kPrompt = "Hit any key to return to system";
const std::string kMinusOne = "-1\r\n";

// On the terminal the name's 00h shows as a blank.
std::string ShownReportLine(int j) { return std::string(kTableNames[j - 1]) + " ... Authenticated"; }

// A resource limit for a run, as `ulimit` sets one; none by default.
struct Limit {
    int resource = RLIMIT_FSIZE;
    rlim_t value = RLIM_INFINITY;
};

class CheckerOnTerminal : public testing::Test {
protected:
    void SetUp() override { CopyFolderFiles(AUTHEN_TEST_RELEASE_DIR, folder_.path()); }

    // The child's body: the checker itself, run in the folder under `limit`.
    std::function<void()> Checker(const std::vector<std::string>& arguments, Limit limit = {}) const {
        const std::string folder = folder_.path();
        return [folder, arguments, limit] {
            const rlimit value{limit.value, limit.value};
            if (limit.value != RLIM_INFINITY && setrlimit(limit.resource, &value) != 0) {
                return;
            }
            std::vector<char*> argv = {const_cast<char*>(AUTHEN_TEST_CHECKER)};
            for (const std::string& argument : arguments) {
                argv.push_back(const_cast<char*>(argument.c_str()));
            }
            argv.push_back(nullptr);
            if (chdir(folder.c_str()) == 0) {
                execv(AUTHEN_TEST_CHECKER, argv.data());
            }
        };
    }

    static TerminalOptions Screen() {
        TerminalOptions options;
        options.columns = kColumns;
        options.rows = kRows;
        return options;
    }

    std::optional<std::string> Result() const { return ReadFileBytes(folder_ / "314.159"); }

    // Compiles "crafted", xterm-256color's entry with `capabilities` added, into a folder of its own,
    // as a user would with `tic -x -o DIR`; gives the folder.
    std::string CompileCrafted(const std::string& capabilities) const {
        const std::string entries = folder_ / "terminfo";
        const std::string source = folder_ / "entry.src";
        WriteFileBytes(source,
                       "crafted|an entry made for the test,\n\t" + capabilities + " use=xterm-256color,\n");
        const std::string tic = "tic -x -o '" + entries + "' '" + source + "' 2>/dev/null";
        EXPECT_EQ(std::system(tic.c_str()), 0) << "tic (ncurses-bin) did not compile the entry";
        return entries;
    }

    TempFolder folder_;
};

// What a run left on a terminal that had `before` set its attributes: the terminal handed back
// (whole screen scrolling, its own attributes, line mode and echo) and no stray sequence.
TerminalModel ExpectHandedBack(const TerminalRun& run, const std::string& before = "") {
    TerminalModel screen(kColumns, kRows, '#');
    screen.Feed(before);
    screen.Feed(run.terminal);
    EXPECT_TRUE(screen.Errors().empty()) << screen.Errors().front();
    EXPECT_TRUE(screen.WholeScreenScrolls()) << run.terminal;
    EXPECT_TRUE(screen.DefaultAttributes()) << run.terminal;
    EXPECT_EQ(run.finalLocalModes & kLineModeWithEcho, kLineModeWithEcho);
    return screen;
}

// The five report lines of a listing run in which every file passes, and nothing else.
void ExpectListing(const TerminalModel& screen) {
    for (int row = 1; row <= kRows; ++row) {
        EXPECT_EQ(screen.Row(row), row <= 5 ? ShownReportLine(row) : "") << "row " << row;
    }
}

TEST_F(CheckerOnTerminal, ListingIsInTheTerminalsOwnColoursWhateverAttributesItHadBefore) {
    const TerminalRun run = RunOnTerminal(Screen(), Checker({"L"}));
    ASSERT_TRUE(run.exited) << run.terminal;
    EXPECT_EQ(run.exitCode, 0);
    const TerminalModel screen = ExpectHandedBack(run, kColouredTerminal);
    ExpectListing(screen);
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            ASSERT_EQ(screen.Colour(row, column), kOwnColour) << "row " << row << ", column " << column;
            ASSERT_EQ(screen.Background(row, column), kOwnColour) << "row " << row << ", column " << column;
        }
    }
    EXPECT_EQ(Result(), kMinusOne);
}

struct MissingCase {
    const char* name;
    const char* term;
    const char* noColor;
    int nameColour;  // of the name and its blank cell
};

void PrintTo(const MissingCase& param, std::ostream* out) { *out << param.name; }

class CheckerMissingFile : public CheckerOnTerminal, public testing::WithParamInterface<MissingCase> {};

// Launch mode, file 3 missing: the report's first line fills the 40 columns exactly, with the name's
// 00h as the blank cell before "is missing!"; the name and that cell in colour 14, the rest in the
// terminal's own colours. On a dumb terminal the same cells, without a control sequence.
TEST_P(CheckerMissingFile, ReportShowsTheNameAndItsBlankCellInColour14) {
    const MissingCase& terminal = GetParam();
    ASSERT_EQ(unlink((folder_ / kDiskNames[2]).c_str()), 0);
    TerminalOptions options = Screen();
    options.term = terminal.term;
    options.noColor = terminal.noColor;
    const TerminalRun run = RunOnTerminal(options, Checker({}));
    ASSERT_TRUE(run.exited) << run.terminal;
    EXPECT_EQ(run.exitCode, 0);
    TerminalModel screen(kColumns, kRows, ' ');
    screen.Feed(run.terminal);
    EXPECT_TRUE(screen.Errors().empty()) << screen.Errors().front();
    EXPECT_EQ(screen.Row(1), std::string("Wowsers... The file ") + kTableNames[2] + " is missing!");
    EXPECT_EQ(screen.Row(2), "Sorry, but without this file Tavrel cann");
    EXPECT_EQ(screen.Row(3), "ot run.");
    EXPECT_EQ(screen.Row(4), "Try a fresh copy of Tavrel.");
    const std::string name = std::string(kTableNames[2]) + " ";
    const std::size_t nameColumn = std::string("Wowsers... The file ").size() + 1;
    for (int column = 1; column <= kColumns; ++column) {
        const bool inName =
            column >= static_cast<int>(nameColumn) && column < static_cast<int>(nameColumn + name.size());
        EXPECT_EQ(screen.Colour(1, column), inName ? terminal.nameColour : kOwnColour) << "column " << column;
    }
    EXPECT_EQ(screen.Colour(2, 1), kOwnColour);
    EXPECT_TRUE(screen.DefaultAttributes());
    EXPECT_TRUE(screen.WholeScreenScrolls());
    if (terminal.nameColour == kOwnColour) {
        EXPECT_FALSE(screen.SawGraphics()) << run.terminal;
    }
    EXPECT_EQ(Result(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, CheckerMissingFile,
    testing::Values(MissingCase{"SixteenColours", "xterm-256color", nullptr, kBrightYellow},
                    MissingCase{"EightColours", "xterm", nullptr, kBrightYellow},
                    MissingCase{"NoColor", "xterm-256color", "1", kOwnColour},
                    MissingCase{"Dumb", "dumb", nullptr, kOwnColour}),
    [](const testing::TestParamInfo<MissingCase>& param) { return std::string(param.param.name); });

// `ulimit -s 64`: the terminal library's start-up runs out of stack and the run dies by SIGSEGV
// before the check. The earlier run's -1 must not stand for it: a damaged file in listing mode leaves
// no 314.159, however the run ends. (A sanitizer's own start needs more stack than that.)
TEST_F(CheckerOnTerminal, AStartUpThatDiesLeavesNoEarlierVerdict) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' runtime cannot start with a stack of 64 KiB (a build without them, as "
                    "the CTest stage's, runs it)";
#endif
    WriteFileBytes(folder_ / "314.159", kMinusOne);
    DamageFile(folder_ / kDiskNames[2]);
    const TerminalRun run = RunOnTerminal(Screen(), Checker({"L"}, {RLIMIT_STACK, 64 * 1024}));
    EXPECT_EQ(Result(), std::nullopt) << (run.exited ? "exited" : strsignal(run.signal));
}

// `ulimit -f 0`: the result file's write is refused (EFBIG, SIGXFSZ ignored), which is a full disk.
TEST_F(CheckerOnTerminal, FileSizeLimitIsAFullDisk) {
    TerminalOptions options = Screen();
    options.typeAfter = kPrompt;
    const TerminalRun run = RunOnTerminal(options, Checker({"L"}, {RLIMIT_FSIZE, 0}));
    ASSERT_TRUE(run.exited) << strsignal(run.signal) << ": " << run.terminal;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.terminal.find("Disk full in module AUTHEN"), std::string::npos) << run.terminal;
    ExpectHandedBack(run);
    EXPECT_EQ(Result(), "");
}

struct EchoCase {
    const char* name;
    bool inputFromNull;      // `authen L </dev/null`: the keyboard is the terminal of standard output
    tcflag_t localModesSet;  // `stty echonl`: Enter echoes even with echo off
};

void PrintTo(const EchoCase& param, std::ostream* out) { *out << param.name; }

class CheckerTypedKeys : public CheckerOnTerminal, public testing::WithParamInterface<EchoCase> {};

// Neither a key nor an Enter shows: an echoed Enter would be an LF of its own, where every line end of
// the run is CR LF.
TEST_P(CheckerTypedKeys, AreNotEchoedDuringTheRun) {
    TerminalOptions options = Screen();
    options.typeWhileHeld = "kk\rk";
    options.inputFromNull = GetParam().inputFromNull;
    options.localModesSet = GetParam().localModesSet;
    const TerminalRun run = RunOnTerminal(options, Checker({"L"}));
    ASSERT_TRUE(run.exited) << "the terminal's echo never went off: " << run.terminal;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.terminal.find('k'), std::string::npos) << run.terminal;
    for (std::size_t at = run.terminal.find('\n'); at != std::string::npos;
         at = run.terminal.find('\n', at + 1)) {
        ASSERT_TRUE(at > 0 && run.terminal[at - 1] == '\r') << "an echoed Enter: " << run.terminal;
    }
    ExpectListing(ExpectHandedBack(run));
    EXPECT_EQ(run.finalLocalModes & options.localModesSet, options.localModesSet);
    EXPECT_EQ(Result(), kMinusOne);
}

INSTANTIATE_TEST_SUITE_P(Keyboards, CheckerTypedKeys,
                         testing::Values(EchoCase{"StandardInput", false, 0},
                                         EchoCase{"EnterEchoedEvenWithoutEcho", false, ECHONL},
                                         EchoCase{"InputFromNullKeysOnTheOutputsTerminal", true, 0}),
                         [](const testing::TestParamInfo<EchoCase>& param) {
                             return std::string(param.param.name);
                         });

struct BackgroundCase {
    const char* name;
    bool outputToFile;
    bool tostop;
    bool resultIsAFolder;  // a fatal report in its full form, which would prompt for a key
    std::string terminal;  // what reaches the terminal
};

void PrintTo(const BackgroundCase& param, std::ostream* out) { *out << param.name; }

class CheckerInTheBackground : public CheckerOnTerminal,
                               public testing::WithParamInterface<BackgroundCase> {};

// `authen L &` and `authen L > log &`: the terminal belongs to the foreground job, so the run has no
// console: the stream form, no clear, no mode changes and no key prompt. With `stty tostop` only
// a write to the terminal itself would stop it.
TEST_P(CheckerInTheBackground, RunsAsWithoutATerminal) {
    const BackgroundCase& background = GetParam();
    if (background.resultIsAFolder) {
        ASSERT_EQ(mkdir((folder_ / "314.159").c_str(), 0755), 0);
    }
    TerminalOptions options = Screen();
    options.job = TerminalJob::Background;
    options.outputToFile = background.outputToFile;
    options.tostop = background.tostop;
    const TerminalRun run = RunOnTerminal(options, Checker({"L"}));
    ASSERT_TRUE(run.exited) << "stopped or killed: " << run.terminal;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.terminal.substr(0, background.terminal.size()), background.terminal);
    EXPECT_EQ(run.terminal.find(kPrompt), std::string::npos) << run.terminal;
    EXPECT_EQ(run.terminal.find('\x1b'), std::string::npos) << run.terminal;
    EXPECT_EQ(run.finalLocalModes & kLineModeWithEcho, kLineModeWithEcho);
    if (background.outputToFile) {
        EXPECT_EQ(run.file, ReportLines(5));
    }
    if (!background.resultIsAFolder) {
        EXPECT_EQ(Result(), kMinusOne);
        EXPECT_EQ(run.terminal, background.terminal);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, CheckerInTheBackground,
    testing::Values(BackgroundCase{"OutputToTheTerminal", false, false, false, ReportLines(5)},
                    BackgroundCase{"OutputToAFileWithTostop", true, true, false, ""},
                    BackgroundCase{"FatalReportWithoutKeyPrompt", false, false, true,
                                   ReportLines(5) + "\r\nPath/File access error in module AUTHEN"}),
    [](const testing::TestParamInfo<BackgroundCase>& param) { return std::string(param.param.name); });

// Stopped at the key prompt (`kill -TSTP`, as Ctrl-Z is a key there) and continued: the shell had its
// modes for the stop, and the prompt takes a single key again afterwards.
TEST_F(CheckerOnTerminal, StopAtTheKeyPromptAndContinue) {
    ASSERT_EQ(mkdir((folder_ / "314.159").c_str(), 0755), 0);
    TerminalOptions options = Screen();
    options.job = TerminalJob::Foreground;
    options.signal = SIGTSTP;
    options.signalAfter = kPrompt;
    options.typeAfterContinue = "k";
    const TerminalRun run = RunOnTerminal(options, Checker({"L"}));
    ASSERT_TRUE(run.stopped) << run.terminal;
    ASSERT_TRUE(run.exited) << "the key did not end the prompt: " << run.terminal;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.localModesAtStop & kLineModeWithEcho, kLineModeWithEcho);
    TerminalModel atStop(kColumns, kRows, '#');
    atStop.Feed(run.atStop);
    EXPECT_TRUE(atStop.WholeScreenScrolls());
    EXPECT_TRUE(atStop.DefaultAttributes());
    ExpectHandedBack(run);
}

// The window grows from 10 to 14 rows during the run; then the job is stopped at the key prompt,
// continued, and ended by SIGTERM. Each hand-back gives the shell the whole screen as the window has
// it then, and the continuation sets the text area for it. The window grows before the support files
// are read, or during the prompt's pause, after the last file call (the stop comes after the pause).
TEST_F(CheckerOnTerminal, AWindowResizedDuringTheRunGetsItsWholeScreenAtEveryHandBack) {
    constexpr unsigned short kGrownRows = 14;
    ASSERT_EQ(mkdir((folder_ / "314.159").c_str(), 0755), 0);
    for (const bool atThePrompt : {false, true}) {
        SCOPED_TRACE(atThePrompt ? "resized at the prompt" : "resized before the files are read");
        TerminalOptions options = Screen();
        options.resizeColumns = kColumns;
        options.resizeRows = kGrownRows;
        options.resizeAfter = atThePrompt ? kPrompt : "";
        options.job = TerminalJob::Foreground;
        options.signal = SIGTSTP;
        options.signalAfter = kPrompt;
        options.signalAfterMilliseconds = atThePrompt ? 1500 : 0;
        options.signalAfterContinue = SIGTERM;
        const TerminalRun run = RunOnTerminal(options, Checker({"L"}));
        ASSERT_TRUE(run.stopped) << run.terminal;
        EXPECT_EQ(run.signal, SIGTERM) << strsignal(run.signal) << ": " << run.terminal;
        TerminalModel atStop(kColumns, kGrownRows, '#');
        atStop.Feed(run.atStop);
        EXPECT_TRUE(atStop.Errors().empty()) << atStop.Errors().front();
        EXPECT_TRUE(atStop.WholeScreenScrolls()) << run.atStop;
        const std::string continued = run.terminal.substr(run.atStop.size());
        EXPECT_NE(continued.find("\x1b[1;13r"), std::string::npos) << continued;
        TerminalModel atEnd(kColumns, kGrownRows, '#');
        atEnd.Feed(run.terminal);
        EXPECT_TRUE(atEnd.Errors().empty()) << atEnd.Errors().front();
        EXPECT_TRUE(atEnd.WholeScreenScrolls()) << continued;
        EXPECT_TRUE(atEnd.DefaultAttributes());
        EXPECT_EQ(run.finalLocalModes & kLineModeWithEcho, kLineModeWithEcho);
    }
}

// `stty rows 0 cols 0`, as on a serial line: the size is not known, so the run sets no scrolling
// region, neither at the start nor at the end, and the shell keeps the whole window.
TEST_F(CheckerOnTerminal, AWindowWithoutASizeGetsNoScrollingRegion) {
    TerminalOptions options = Screen();
    options.columns = 0;
    options.rows = 0;
    const TerminalRun run = RunOnTerminal(options, Checker({"L"}));
    ASSERT_TRUE(run.exited) << strsignal(run.signal) << ": " << run.terminal;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.terminal.find("\x1b[1;"), std::string::npos) << run.terminal;
    EXPECT_NE(run.terminal.find(ShownReportLine(5)), std::string::npos) << run.terminal;
    EXPECT_EQ(Result(), kMinusOne);
}

struct SignalCase {
    const char* name;
    int signal;
    bool endsTheProgram;  // by that same signal; otherwise the key ends the prompt as usual
};

void PrintTo(const SignalCase& param, std::ostream* out) { *out << param.name; }

class CheckerSignal : public CheckerOnTerminal, public testing::WithParamInterface<SignalCase> {};

// The key prompt after a fatal report holds the program mid-run, with the screen and the terminal's
// modes still the run's own.
TEST_P(CheckerSignal, IgnoredOrEndsByItselfAfterTheTerminalIsHandedBack) {
    const SignalCase& signal = GetParam();
    ASSERT_EQ(mkdir((folder_ / "314.159").c_str(), 0755), 0);
    TerminalOptions options = Screen();
    options.signal = signal.signal;
    options.signalAfter = kPrompt;
    options.typeAfter = kPrompt;
    options.job = TerminalJob::Foreground;
    const TerminalRun run = RunOnTerminal(options, Checker({"L"}));
    ASSERT_NE(run.terminal.find(kPrompt), std::string::npos) << run.terminal;
    if (signal.endsTheProgram) {
        EXPECT_FALSE(run.exited);
        EXPECT_EQ(run.signal, signal.signal) << strsignal(run.signal);
    } else {
        ASSERT_TRUE(run.exited) << strsignal(run.signal);
        EXPECT_EQ(run.exitCode, 0);
    }
    ExpectHandedBack(run);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, CheckerSignal,
    testing::Values(SignalCase{"Interrupt", SIGINT, false}, SignalCase{"Quit", SIGQUIT, false},
                    SignalCase{"BrokenPipe", SIGPIPE, false}, SignalCase{"Term", SIGTERM, true},
                    SignalCase{"Hangup", SIGHUP, true}, SignalCase{"Alarm", SIGALRM, true},
                    SignalCase{"User1", SIGUSR1, true}, SignalCase{"User2", SIGUSR2, true},
                    SignalCase{"VirtualAlarm", SIGVTALRM, true}, SignalCase{"Profiling", SIGPROF, true},
                    SignalCase{"CpuLimit", SIGXCPU, true}, SignalCase{"InputOutput", SIGIO, true},
                    SignalCase{"StackFault", SIGSTKFLT, true}, SignalCase{"Power", SIGPWR, true},
                    SignalCase{"RealTimeFirst", SIGRTMIN, true}, SignalCase{"RealTimeLast", SIGRTMAX, true}),
    [](const testing::TestParamInfo<SignalCase>& param) { return std::string(param.param.name); });

struct PipeCase {
    const char* name;
    std::vector<std::string> arguments;
    int damaged;  // 0: none
    int missing;  // 0: none
    std::optional<std::string> result;
};

void PrintTo(const PipeCase& param, std::ostream* out) { *out << param.name; }

class CheckerWithoutReader : public testing::TestWithParam<PipeCase> {};

TEST_P(CheckerWithoutReader, RunsToItsUsualEnd) {
    const PipeCase& pipe = GetParam();
    TempFolder folder;
    CopyFolderFiles(AUTHEN_TEST_RELEASE_DIR, folder.path());
    if (pipe.damaged != 0) {
        DamageFile(folder / kDiskNames[pipe.damaged - 1]);
    }
    if (pipe.missing != 0) {
        ASSERT_EQ(unlink((folder / kDiskNames[pipe.missing - 1]).c_str()), 0);
    }
    const ProgramRun run = RunProgramWithoutReader(AUTHEN_TEST_CHECKER, pipe.arguments, folder.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadFileBytes(folder / "314.159"), pipe.result);
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckerWithoutReader,
                         testing::Values(PipeCase{"ListingAllPass", {"L"}, 0, 0, kMinusOne},
                                         PipeCase{"NoticeAtAFailure", {}, 3, 0, "0\r\n"},
                                         PipeCase{"MissingFile", {"L"}, 0, 2, std::nullopt}),
                         [](const testing::TestParamInfo<PipeCase>& param) {
                             return std::string(param.param.name);
                         });

// Terminfo entries come from outside the program (TERMINFO, ~/.terminfo): a crafted or damaged one
// leaves the terminal without the capabilities it spoils, and no file in its place, whatever its kind
// or size, crashes the run or keeps it waiting.
struct EntryCase {
    const char* name;
    const char* capabilities;  // added to a copy of xterm-256color's entry
    void (*damage)(std::string& compiled);
    // Puts something else where the compiled entry is (`path`).
    void (*replace)(const std::string& path) = nullptr;
    bool plain = false;  // the run uses no control sequence at all
};

void PrintTo(const EntryCase& param, std::ostream* out) { *out << param.name; }

// A compiled entry: six little-endian 16-bit counts (magic, names' size, booleans, numbers, strings,
// string table's size), the names, the booleans, an even offset, the numbers (32 bits each in the
// extended format's magic 01036), one 16-bit offset a string, then the string table.
struct EntryLayout {
    std::size_t offsets;
    std::size_t strings;
    std::size_t table;
    std::size_t tableSize;
};

int Count(const std::string& compiled, int index) {
    return static_cast<unsigned char>(compiled[2 * index]) |
           (static_cast<unsigned char>(compiled[2 * index + 1]) << 8);
}

void SetCount(std::string& compiled, std::size_t at, int value) {
    compiled[at] = static_cast<char>(value & 0xFF);
    compiled[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

EntryLayout Layout(const std::string& compiled) {
    const std::size_t numberSize = Count(compiled, 0) == 01036 ? 4 : 2;
    std::size_t at = 12 + Count(compiled, 1) + Count(compiled, 2);
    at += at % 2;
    const std::size_t offsets = at + Count(compiled, 3) * numberSize;
    const auto strings = static_cast<std::size_t>(Count(compiled, 4));
    return {offsets, strings, offsets + 2 * strings, static_cast<std::size_t>(Count(compiled, 5))};
}

void ReplaceByLink(const std::string& path, const char* target) {
    EXPECT_EQ(unlink(path.c_str()), 0);
    EXPECT_EQ(symlink(target, path.c_str()), 0);
}

const EntryCase kEntryCases[] = {
    // INT_MIN % -1 and INT_MIN / -1, which the library's tparm meets with SIGFPE.
    {"CsrDividesTheLeastIntegerByMinusOne", "csr=%{65536}%{32768}%*%{0}%{1}%-%m%d,", nullptr, nullptr, true},
    {"SetafDividesTheLeastIntegerByMinusOne", "setaf=%{65536}%{32768}%*%{0}%{1}%-%/%d,", nullptr},
    {"Fifo", "", nullptr,
     [](const std::string& path) {
         EXPECT_EQ(unlink(path.c_str()), 0);
         EXPECT_EQ(mkfifo(path.c_str(), 0644), 0);
     },
     true},
    {"LinkToADevice", "", nullptr, [](const std::string& path) { ReplaceByLink(path, "/dev/zero"); }, true},
    {"LinkToAFolder", "", nullptr, [](const std::string& path) { ReplaceByLink(path, "/"); }, true},
    {"FortyMegabytes", "", [](std::string& compiled) { compiled.resize(40 * 1024 * 1024, '\0'); }, nullptr,
     true},
    {"CsrReadsANumberAsAString", "csr=\\E[%i%p1%d;%p2%sr,", nullptr},
    {"SetafReadsANumberAsAString", "setaf=\\E[3%p1%sm,", nullptr},
    {"CutInHalf", "", [](std::string& compiled) { compiled.resize(compiled.size() / 2); }},
    {"StringCountPastTheFile", "", [](std::string& compiled) { SetCount(compiled, 8, 0x7FFF); }},
    {"OffsetsPastTheStringTable", "",
     [](std::string& compiled) {
         const EntryLayout layout = Layout(compiled);
         for (std::size_t i = 0; i < layout.strings; ++i) {
             SetCount(compiled, layout.offsets + 2 * i, static_cast<int>(layout.tableSize + 1000));
         }
     }},
    {"StringTableWithoutEnd", "",
     [](std::string& compiled) {
         const EntryLayout layout = Layout(compiled);
         compiled.replace(layout.table, layout.tableSize, std::string(layout.tableSize, 'A'));
     }},
    // Every capability a format that reads numbers as strings, each string still ended.
    {"EveryStringReadsNumbersAsStrings", "",
     [](std::string& compiled) {
         const EntryLayout layout = Layout(compiled);
         std::string table;
         while (table.size() < layout.tableSize) table += "%p1%s%p2%s";
         table.resize(layout.tableSize);
         for (std::size_t at = 0; at < table.size(); at += 16) table[at] = '\0';
         table.back() = '\0';
         compiled.replace(layout.table, layout.tableSize, table);
     }},
};

class CheckerCraftedTerminfo : public CheckerOnTerminal, public testing::WithParamInterface<EntryCase> {
protected:
    // The case's entry, compiled, then damaged or replaced as the case says.
    std::string CompileEntry() const {
        const std::string entries = CompileCrafted(GetParam().capabilities);
        const std::string compiled = entries + "/c/crafted";
        if (GetParam().damage != nullptr) {
            std::string bytes = ReadFileBytes(compiled).value_or("");
            EXPECT_GT(bytes.size(), 12u);
            GetParam().damage(bytes);
            WriteFileBytes(compiled, bytes);
        }
        if (GetParam().replace != nullptr) {
            GetParam().replace(compiled);
        }
        return entries;
    }
};

// Both modes: listing, and launch mode, which shows nothing while the files pass.
TEST_P(CheckerCraftedTerminfo, RunsToItsVerdictWithWhatTheEntryCanStillGive) {
    const std::string entries = CompileEntry();
    for (const bool listing : {true, false}) {
        SCOPED_TRACE(listing ? "listing mode" : "launch mode");
        ASSERT_EQ(unlink((folder_ / "314.159").c_str()) == 0 || errno == ENOENT, true);
        TerminalOptions options = Screen();
        options.term = "crafted";
        options.terminfo = entries.c_str();
        const TerminalRun run = RunOnTerminal(
            options, Checker(listing ? std::vector<std::string>{"L"} : std::vector<std::string>{}));
        ASSERT_TRUE(run.exited) << strsignal(run.signal) << ": " << run.terminal;
        EXPECT_EQ(run.exitCode, 0);
        TerminalModel screen(kColumns, kRows, ' ');
        screen.Feed(run.terminal);
        EXPECT_TRUE(screen.Errors().empty()) << screen.Errors().front();
        if (listing) {
            ExpectListing(screen);
        }
        if (GetParam().plain) {
            EXPECT_EQ(run.terminal.find('\x1b'), std::string::npos) << run.terminal;
        }
        EXPECT_TRUE(screen.WholeScreenScrolls());
        EXPECT_TRUE(screen.DefaultAttributes());
        EXPECT_EQ(run.finalLocalModes & kLineModeWithEcho, kLineModeWithEcho);
        EXPECT_EQ(Result(), kMinusOne);
    }
}

// A csr that faults the library's formatter only for a window of 22 rows, which the window reaches
// during the run: the sequences are formatted again at the resize, by the same checked formatter, and
// the run still ends with its verdict.
TEST_F(CheckerOnTerminal, AResizeToTheOneHeightWhoseRegionWouldFaultKeepsTheRunGoing) {
    const std::string entries = folder_ / "terminfo";
    const std::string source = folder_ / "entry.src";
    WriteFileBytes(source,
                   "crafted|faults at 22 rows,\n"
                   "\tcsr=%?%p2%{20}%=%t%{65536}%{32768}%*%{0}%{1}%-%m%d%e\\E[%i%p1%d;%p2%dr%;,\n"
                   "\tuse=xterm-256color,\n");
    ASSERT_EQ(std::system(("tic -x -o '" + entries + "' '" + source + "' 2>/dev/null").c_str()), 0);
    for (const unsigned short rows : {21, 22}) {
        SCOPED_TRACE(testing::Message() << rows << " rows");
        ASSERT_EQ(unlink((folder_ / "314.159").c_str()) == 0 || errno == ENOENT, true);
        TerminalOptions options = Screen();
        options.term = "crafted";
        options.terminfo = entries.c_str();
        options.resizeColumns = kColumns;
        options.resizeRows = rows;
        const TerminalRun run = RunOnTerminal(options, Checker({"L"}));
        ASSERT_TRUE(run.exited) << strsignal(run.signal) << ": " << run.terminal;
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(Result(), kMinusOne);
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, CheckerCraftedTerminfo, testing::ValuesIn(kEntryCases),
                         [](const testing::TestParamInfo<EntryCase>& param) {
                             return std::string(param.param.name);
                         });

// The entry's name changes between the look at it and the open, or its reads fail or come short:
// only the plain file that was looked at is read, and only whole; a device in its place is never
// the run's controlling terminal, and nothing waits.
struct EntryFaultCase {
    const char* name;
    const char* fault;  // the shim's AUTHEN_ENTRY_FAULT
    bool taken;         // the entry still gives the screen its sequences
};

void PrintTo(const EntryFaultCase& param, std::ostream* out) { *out << param.name; }

const EntryFaultCase kEntryFaultCases[] = {
    {"FifoAtTheOpen", "fifo", false},
    {"FifoHoldingTheEntryAtTheOpen", "fed-fifo", false},
    // The run's own terminal gone at that moment, as a hangup takes it: the one at the name does not
    // become the run's.
    {"TerminalAtTheOpenAfterAHangup", "terminal", false},
    {"ReadsFail", "eio", false},
    {"ReadsInterrupted", "eintr", true},
    {"ReadsOfOneByte", "bytewise", true},
};

class CheckerTerminfoEntryFault : public CheckerOnTerminal,
                                  public testing::WithParamInterface<EntryFaultCase> {};

TEST_P(CheckerTerminfoEntryFault, TakesTheEntryOnlyAsTheFileLookedAtAndRunsToItsVerdict) {
    const std::string entries = CompileCrafted("");
    const Preloaded faults(AUTHEN_TERMINFO_ENTRY_FAULTS, "AUTHEN_ENTRY_FAULT",
                           std::string(GetParam().fault) + ":" + entries + "/c/crafted");
    TerminalOptions options = Screen();
    options.term = "crafted";
    options.terminfo = entries.c_str();
    const TerminalRun run = RunOnTerminal(options, Checker({"L"}));
    ASSERT_TRUE(run.exited) << strsignal(run.signal) << ": " << run.terminal;
    EXPECT_EQ(run.exitCode, 0) << "121: the open made the terminal at the entry's name the run's own";
    EXPECT_EQ(Result(), kMinusOne);
    TerminalModel screen(kColumns, kRows, ' ');
    screen.Feed(run.terminal);
    EXPECT_TRUE(screen.Errors().empty()) << screen.Errors().front();
    ExpectListing(screen);
    EXPECT_EQ(run.terminal.find('\x1b') != std::string::npos, GetParam().taken) << run.terminal;
}

INSTANTIATE_TEST_SUITE_P(Faults, CheckerTerminfoEntryFault, testing::ValuesIn(kEntryFaultCases),
                         [](const testing::TestParamInfo<EntryFaultCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
