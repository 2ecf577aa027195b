// The fatal error report: both forms' bytes, the closing steps it takes, and the key prompt on a terminal.
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/fatal_error.h"
#include "platform/host/program_start.h"
#include "platform/sequential_file.h"
#include "tests/report_place.h"
#include "tests/terminal_child.h"

namespace {

// An array rather than a string literal, because argv holds pointers to writable characters and a
// literal does not convert to one.
char programName[] = "authen";

// Sets up the platform as a launch without arguments would, with argv ended by a null pointer. The
// child bodies below call it first, before they write or fail.
void Start() {
    char* argv[] = {programName, nullptr};
    StartProgram(1, argv);
}

// Serves twice: as the text that the simulated typist waits for, and as the text looked for in the
// terminal's output.
const std::string kPrompt = "Hit any key to return to system";

// One report to provoke: fullForm chooses FatalError over FatalErrorShort. Only the full form
// names a module and an address, so only its shapes contain the mask.
struct FormCase {
    const char* name;
    FatalMessage message;
    bool fullForm;
    std::string shape;  // the whole of standard output, kPlaceMask where the place stands
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in failures instead
// of the struct's raw bytes.
void PrintTo(const FormCase& param, std::ostream* out) { *out << param.name; }

class FatalReportRedirected : public testing::TestWithParam<FormCase> {};

TEST_P(FatalReportRedirected, WritesTheReportWithCrLfAndEndsWithCodeZero) {
    const FormCase& form = GetParam();
    const TerminalRun run = RunRedirected([&form] {
        Start();
        // The branch needs no return: FatalError ends the child, so the short form is reached only
        // when fullForm is false.
        if (form.fullForm) {
            FatalError(form.message);
        }
        FatalErrorShort(form.message);
    });
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(MatchesShape(run.file, form.shape)) << run.file;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FatalReportRedirected,
    testing::Values(
        FormCase{"Full", FatalMessage::DiskFull, true,
                 "\r\nDisk full in module AUTHEN   at address " + kPlaceMask + "\r\n"},
        FormCase{"FullLongestMessage", FatalMessage::PathFileAccessError, true,
                 "\r\nPath/File access error in module AUTHEN   at address " + kPlaceMask + "\r\n"},
        FormCase{"Short", FatalMessage::RequiresDos210, false, "\r\nRequires DOS 2.10 or later\r\n"}),
    [](const testing::TestParamInfo<FormCase>& param) { return std::string(param.param.name); });

// Two call sites, so that their places can be compared.
[[gnu::noinline]] void FailHere() { FatalError(FatalMessage::DiskFull); }
// The message is the same as in FailHere, so a difference between the two reports can only come
// from the place.
[[gnu::noinline]] void FailThere() { FatalError(FatalMessage::DiskFull); }

// Cuts the place out of a full report: nine characters, four on each side of the last colon. With
// the colon at index 50, that is indexes 46 to 54. A report without a colon gives an empty string.
std::string PlaceOf(void (*fail)()) {
    const TerminalRun run = RunRedirected([fail] {
        Start();
        fail();
    });
    const std::size_t colon = run.file.rfind(':');
    return colon == std::string::npos ? std::string() : run.file.substr(colon - 4, 9);
}

TEST(FatalReport, AddressIsThePlaceOfTheFailingCall) {
    const std::string here = PlaceOf(FailHere);
    // Checked first, because two empty strings would also compare equal in the next check.
    ASSERT_TRUE(MatchesShape(here, kPlaceMask)) << here;
    // A second child must report the same place, so the address may not vary from one process to
    // the next.
    EXPECT_EQ(PlaceOf(FailHere), here);
    EXPECT_NE(PlaceOf(FailThere), here);
}

// A file that cannot be opened reads as an empty string, which still fails a comparison with the
// expected result.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(FatalReport, FollowsPendingConsoleTextAndClosesTheOpenResultFile) {
    // Must be a writable array: mkdtemp replaces the six X's in place, and the later rmdir uses
    // the name it made.
    char folder[] = "/tmp/authen-fatal-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string directory = folder;
    const TerminalRun run = RunRedirected([&directory] {
        Start();
        if (chdir(directory.c_str()) != 0) {
            // A code of its own, so that a failed chdir fails the exit code check below instead of
            // passing for the report's 0.
            _exit(98);
        }
        // The file stays open and the console text has no line end when the error strikes. The
        // report must therefore put out "pending" first, start its own line with CR LF, and leave
        // all four bytes in the file.
        OpenSequentialFile("314.159");
        WriteSequentialFile("-1\r\n", 4);
        ConsoleWrite("pending", 7);
        FatalError(FatalMessage::DiskFull);
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(
        MatchesShape(run.file, "pending\r\nDisk full in module AUTHEN   at address " + kPlaceMask + "\r\n"))
        << run.file;
    EXPECT_EQ(ReadFile(directory + "/314.159"), "-1\r\n");
    // The file goes first, since rmdir removes only an empty directory.
    unlink((directory + "/314.159").c_str());
    rmdir(folder);
}

TEST(FatalReport, KeyPromptOnATerminalWaitsForOneKeyWithoutEcho) {
    TerminalOptions options;
    options.typeAfter = kPrompt;
    const TerminalRun run = RunOnTerminal(options, [] {
        Start();
        FatalError(FatalMessage::DiskFull);
    });
    ASSERT_TRUE(run.exited) << "no key ended the prompt: " << run.terminal;
    EXPECT_EQ(run.exitCode, 0);
    // No 'k' anywhere: the typed keys are not echoed.
    EXPECT_TRUE(MatchesShape(run.terminal, "\r\nDisk full in module AUTHEN   at address " + kPlaceMask +
                                               "\r\n\r\n" + kPrompt + "\r\n"))
        << run.terminal;
    // The terminal is back in its line mode with echo.
    EXPECT_EQ(run.finalLocalModes & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
}

// A key typed ahead, during the run, is no answer: the prompt empties the type-ahead after its pause
// and waits for a key typed after it (here a second after the prompt, long past the pause).
TEST(FatalReport, KeyPromptTakesNoKeyTypedBeforeIt) {
    TerminalOptions options;
    options.typeWhileHeld = "x";
    options.typeAfter = kPrompt;
    options.typeAfterMilliseconds = 1000;
    const TerminalRun run = RunOnTerminal(options, [] {
        Start();
        FatalError(FatalMessage::DiskFull);
    });
    ASSERT_TRUE(run.exited) << run.terminal;
    EXPECT_EQ(run.exitCode, 0);
    // Had the early "x" been accepted, the child would have ended within the second's delay,
    // before the later key was typed.
    EXPECT_TRUE(run.typedAfter) << "the key typed ahead answered the prompt";
}

// Each case has a single reason for no prompt: the full form with input that is no terminal, or
// the short form with terminals throughout. Combining them would hide which condition held the
// prompt back.
struct NoPromptCase {
    const char* name;
    bool fullForm;
    bool inputFromNull;
};

void PrintTo(const NoPromptCase& param, std::ostream* out) { *out << param.name; }

class FatalReportWithoutPrompt : public testing::TestWithParam<NoPromptCase> {};

TEST_P(FatalReportWithoutPrompt, EndsAtOnce) {
    const NoPromptCase& form = GetParam();
    TerminalOptions options;
    options.inputFromNull = form.inputFromNull;
    const TerminalRun run = RunOnTerminal(options, [&form] {
        Start();
        if (form.fullForm) {
            FatalError(FatalMessage::DiskFull);
        }
        FatalErrorShort(FatalMessage::OutOfMemory);
    });
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.terminal.find(kPrompt), std::string::npos) << run.terminal;
    // Only the line ends around the report are checked here; the exact texts are held by the
    // redirected cases.
    EXPECT_EQ(run.terminal.substr(0, 2), "\r\n");
    EXPECT_EQ(run.terminal.substr(run.terminal.size() - 2), "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, FatalReportWithoutPrompt,
                         testing::Values(NoPromptCase{"FullFormInputNotATerminal", true, true},
                                         NoPromptCase{"ShortFormOnTerminals", false, false}),
                         [](const testing::TestParamInfo<NoPromptCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
