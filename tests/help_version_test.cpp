// `authen --help` and `authen --version` on a pseudo-terminal in a product folder: the text alone,
// no screen clear, no result file; every near miss stays the product's launch mode.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/program_run.h"
#include "tests/terminal_child.h"
#include "tests/terminal_model.h"
#include "tests/version_text.h"

namespace {

constexpr unsigned short kColumns = 100;
constexpr unsigned short kRows = 40;
constexpr tcflag_t kLineModeWithEcho = ICANON | ECHO | ISIG;

// The version text with the release and its sums after the first line: the test checker's release
// by its name, each sum as the table build wrote it for wordsum (CR LF there, LF here).
std::string ExpectedCheckerVersionText() {
    std::string text = ExpectedVersionText("authen");
    std::string sums = ReadFileBytes(AUTHEN_TEST_RELEASE_SUMS).value_or("(no sums file)");
    std::erase(sums, '\r');
    return text.insert(text.find('\n') + 1,
                       "Release test-release, whose sums are built in (run order):\n" + sums);
}

const std::string kVersionText = ExpectedCheckerVersionText();

enum class Answer { Help, Version, LaunchMode };

struct ArgumentsCase {
    const char* name;
    std::vector<std::string> arguments;
    Answer answer;
};

void PrintTo(const ArgumentsCase& param, std::ostream* out) { *out << param.name; }

// The checker with `arguments` in `folder`, standard error into `errors` when it is not empty.
std::function<void()> Checker(const std::string& folder, const std::vector<std::string>& arguments,
                              const std::string& errors = "") {
    // Captured by copy, since the closure runs after Checker has returned; the argv pointers aim
    // into these copies, which last until execv replaces the process.
    return [folder, arguments, errors] {
        std::vector<char*> argv = {const_cast<char*>(AUTHEN_TEST_CHECKER)};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        if (!errors.empty()) {
            // Opened before the chdir, so a relative path counts from the caller's folder; the
            // duplicate on standard error survives the exec.
            dup2(open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
        }
        // Without the folder the checker is not started, as it would then run in whatever folder
        // the test is in. execv returns only when it fails.
        if (chdir(folder.c_str()) == 0) {
            execv(AUTHEN_TEST_CHECKER, argv.data());
        }
    };
}

TerminalOptions Screen() {
    TerminalOptions options;
    options.columns = kColumns;
    options.rows = kRows;
    return options;
}

// What the usage must tell: the synopsis, both modes, the result file and its values, the exit code.
void ExpectUsage(const std::string& text) {
    // rfind with position 0 can match only at the start, so this is a prefix test: anything before
    // the synopsis fails it.
    EXPECT_EQ(text.rfind("Usage: authen [L]\n", 0), 0u) << text;
    for (const char* part : {"listing mode", "launch mode", "314.159", "  -1 ", "  0 ", "Exit status: 0",
                             "--help", "--version"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
    }
    EXPECT_EQ(text.back(), '\n');
}

class HelpAndVersion : public testing::TestWithParam<ArgumentsCase> {
protected:
    // Each case gets its own copy of the release, so a 314.159 found afterwards was written by
    // that case's run.
    void SetUp() override { CopyFolderFiles(AUTHEN_TEST_RELEASE_DIR, folder_.path()); }

    TempFolder folder_;
};

TEST_P(HelpAndVersion, OnlyTheExactOneArgumentAnswersWithoutARun) {
    const ArgumentsCase& param = GetParam();
    const TerminalRun run = RunOnTerminal(Screen(), Checker(folder_.path(), param.arguments));
    ASSERT_TRUE(run.exited) << run.terminal;
    EXPECT_EQ(run.exitCode, 0);
    // Compared with the whole mask, because a plain non-zero test would pass with only one of the
    // three flags left.
    EXPECT_EQ(run.finalLocalModes & kLineModeWithEcho, kLineModeWithEcho);
    const std::optional<std::string> result = ReadFileBytes(folder_ / "314.159");
    if (param.answer == Answer::LaunchMode) {
        // Cleared, then nothing shown as every file passes, and the verdict written.
        TerminalModel screen(kColumns, kRows, '#');
        // The model starts full of '#', so a row reads empty only where the output erased it; a
        // run that printed nothing would fail at row 1.
        screen.Feed(run.terminal);
        for (int row = 1; row <= kRows; ++row) {
            ASSERT_EQ(screen.Row(row), "") << "row " << row << " of\n" << run.terminal;
        }
        EXPECT_EQ(result, "-1\r\n");
        return;
    }
    // The text as written, and nothing else: no clear, no colour, no cursor placing.
    EXPECT_EQ(run.terminal.find('\x1b'), std::string::npos) << run.terminal;
    if (param.answer == Answer::Help) {
        ExpectUsage(run.terminal);
    } else {
        EXPECT_EQ(run.terminal, kVersionText);
    }
    EXPECT_EQ(result, std::nullopt);
}

// The near misses cover a second argument on either side, upper case, short and abbreviated names,
// an attached value and a leading blank. A parser such as getopt_long would take --vers for
// --version; here it must start a run. The case names become part of the test names, so they must
// be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Arguments, HelpAndVersion,
    testing::Values(ArgumentsCase{"Help", {"--help"}, Answer::Help},
                    ArgumentsCase{"Version", {"--version"}, Answer::Version},
                    ArgumentsCase{"HelpAndMore", {"--help", "x"}, Answer::LaunchMode},
                    ArgumentsCase{"VersionThenHelp", {"--version", "--help"}, Answer::LaunchMode},
                    ArgumentsCase{"HelpAfterAnother", {"x", "--help"}, Answer::LaunchMode},
                    ArgumentsCase{"UpperCase", {"--HELP"}, Answer::LaunchMode},
                    ArgumentsCase{"ShortForm", {"-h"}, Answer::LaunchMode},
                    ArgumentsCase{"Abbreviated", {"--vers"}, Answer::LaunchMode},
                    ArgumentsCase{"WithAValue", {"--help=all"}, Answer::LaunchMode},
                    ArgumentsCase{"LeadingBlank", {" --help"}, Answer::LaunchMode},
                    ArgumentsCase{"DosStyle", {"/?"}, Answer::LaunchMode}),
    [](const testing::TestParamInfo<ArgumentsCase>& param) { return std::string(param.param.name); });

// A release engineer's pipe: the same bytes as on the terminal, in a folder without the product.
TEST(HelpAndVersionRedirected, SameTextWhereNoProductIs) {
    // The folder stays empty, so a full answer shows that neither text needs a product file.
    TempFolder empty;
    const ProgramRun help = RunProgram(AUTHEN_TEST_CHECKER, {"--help"}, empty.path());
    EXPECT_EQ(help.exitCode, 0);
    ExpectUsage(help.output);
    const ProgramRun version = RunProgram(AUTHEN_TEST_CHECKER, {"--version"}, empty.path());
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, kVersionText);
    EXPECT_EQ(ReadFileBytes(empty / "314.159"), std::nullopt);
}

TEST(HelpAndVersionRedirected, AFullStandardOutputIsAWriteError) {
    TempFolder folder;
    for (const char* option : {"--help", "--version"}) {
        // Both rounds share one errors file; O_TRUNC empties it, so the second round does not see
        // the first one's message.
        const std::function<void()> checker = Checker(folder.path(), {option}, folder / "errors");
        const TerminalRun run = RunRedirected([&checker] {
            // Done before checker() calls execv, so the program inherits it as standard output.
            // Every write to /dev/full fails with ENOSPC, which is the "No space left on device"
            // expected below.
            dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO);
            checker();
        });
        ASSERT_TRUE(run.exited) << option;
        EXPECT_EQ(run.exitCode, 1) << option;
        EXPECT_EQ(ReadFileBytes(folder / "errors"), "authen: write error: No space left on device\n")
            << option;
    }
}

}  // namespace
