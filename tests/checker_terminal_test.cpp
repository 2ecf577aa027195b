// The checker on a pseudo-terminal and into a pipe that nobody reads: colours, typed keys, signals
// and a vanished reader must not change the outcome, and the terminal is handed back at every end.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/program_run.h"
#include "tests/release_texts.h"
#include "tests/terminal_child.h"
#include "tests/terminal_model.h"

namespace {

constexpr unsigned short kColumns = 40;
constexpr unsigned short kRows = 10;
constexpr int kLightGreyOnBlack = 0x07;
constexpr int kBlack = 0;
constexpr tcflag_t kLineModeWithEcho = ICANON | ECHO | ISIG;
const std::string kPrompt = "Hit any key to return to system";
const std::string kMinusOne = "-1\r\n";

// On the terminal the name's 00h shows as a blank.
std::string ShownReportLine(int j) { return std::string(kTableNames[j - 1]) + " ... Authenticated"; }

class CheckerOnTerminal : public testing::Test {
protected:
    void SetUp() override { CopyFolderFiles(AUTHEN_TEST_RELEASE_DIR, folder_.path()); }

    // The child's body: the checker itself, run in the folder.
    std::function<void()> Checker(const std::vector<std::string>& arguments) const {
        const std::string folder = folder_.path();
        return [folder, arguments] {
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

TEST_F(CheckerOnTerminal, ListingIsLightGreyOnBlackWhateverColoursTheTerminalHad) {
    const TerminalRun run = RunOnTerminal(Screen(), Checker({"L"}));
    ASSERT_TRUE(run.exited) << run.terminal;
    EXPECT_EQ(run.exitCode, 0);
    const TerminalModel screen = ExpectHandedBack(run, kColouredTerminal);
    ExpectListing(screen);
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            if (screen.Row(row).size() >= static_cast<std::size_t>(column)) {
                ASSERT_EQ(screen.Attribute(row, column), kLightGreyOnBlack)
                    << "row " << row << ", column " << column;
            } else {
                ASSERT_EQ(screen.Background(row, column), kBlack) << "row " << row << ", column " << column;
            }
        }
    }
    EXPECT_EQ(Result(), kMinusOne);
}

TEST_F(CheckerOnTerminal, KeysTypedDuringTheRunAreNotEchoed) {
    TerminalOptions options = Screen();
    options.typeWhileHeld = "kk\rk";
    const TerminalRun run = RunOnTerminal(options, Checker({"L"}));
    ASSERT_TRUE(run.exited) << "the terminal's echo never went off: " << run.terminal;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.terminal.find('k'), std::string::npos) << run.terminal;
    ExpectListing(ExpectHandedBack(run));
    EXPECT_EQ(Result(), kMinusOne);
}

// `authen L &`: the terminal's modes belong to the foreground job, and a background job that
// changed them would be stopped (SIGTTOU).
TEST_F(CheckerOnTerminal, BackgroundRunLeavesTheTerminalModesAlone) {
    const std::function<void()> checker = Checker({"L"});
    const TerminalRun run = RunOnTerminal(Screen(), [&checker] {
        const pid_t job = fork();
        if (job == 0) {
            setpgid(0, 0);
            checker();
            _exit(127);
        }
        int status = 0;
        waitpid(job, &status, 0);
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128);
    });
    ASSERT_TRUE(run.exited) << "stopped or killed: " << run.terminal;
    EXPECT_EQ(run.exitCode, 0);
    ExpectListing(ExpectHandedBack(run));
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
    testing::Values(SignalCase{"CtrlC", SIGINT, false}, SignalCase{"CtrlBackslash", SIGQUIT, false},
                    SignalCase{"Term", SIGTERM, true}, SignalCase{"Hangup", SIGHUP, true}),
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

}  // namespace
