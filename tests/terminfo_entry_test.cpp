// Which terminfo entry the host console takes: the library's search order over TERMINFO,
// ~/.terminfo, TERMINFO_DIRS and the system's folders, the first file found deciding, and what a
// direct-colour entry gives.
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/host/console.h"
#include "platform/host/program_start.h"
#include "platform/host/terminfo_entry.h"
#include "platform/program_end.h"
#include "tests/program_run.h"
#include "tests/terminal_child.h"
#include "tests/terminal_model.h"

namespace {

char programName[] = "authen";

std::string CommandOutput(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char bytes[512];
    for (std::size_t count; (count = std::fread(bytes, 1, sizeof bytes, pipe)) > 0;) {
        output.append(bytes, count);
    }
    pclose(pipe);
    return output;
}

TEST(TerminfoEntry, SystemFoldersAreTheOnesTheLibraryLists) {
    std::string ours;
    for (const char* folder : kSystemTerminfoFolders) {
        ours += std::string(folder) + "\n";
    }
    EXPECT_EQ(CommandOutput("infocmp -D 2>/dev/null"), ours);
}

// Compiles `source` into `folder` as `tic -x -o` does.
void Compile(const std::string& folder, const std::string& source) {
    const std::string file = folder + ".src";
    WriteFileBytes(file, source);
    const std::string tic = "tic -x -o '" + folder + "' '" + file + "' 2>/dev/null";
    ASSERT_EQ(std::system(tic.c_str()), 0) << source;
}

// Bright yellow, then the default colour: "\x1b[93m" from a 16-colour entry, the hue in bold
// ("\x1b[33m" after the bold) from an 8-colour one.
std::string YellowText(const TerminalOptions& options, const std::vector<std::string>& environment) {
    const TerminalRun run = RunOnTerminal(options, [&environment] {
        for (const std::string& variable : environment) {
            putenv(const_cast<char*>(variable.c_str()));
        }
        char* argv[] = {programName, nullptr};
        StartProgram(1, argv);
        ConsoleClear();
        ConsoleSetForeground(kYellow);
        ConsoleWrite("YY", 2);
        ConsoleSetForeground(kLightGrey);
        EndProgram();
    });
    EXPECT_TRUE(run.exited) << run.terminal;
    return run.terminal;
}

enum class Taken { EightColours, SixteenColours, None };

struct OrderCase {
    const char* name;
    // Where each kind of entry lies (empty: nowhere); `fifo` gets a FIFO under the name instead.
    const char* eight;
    const char* sixteen;
    const char* fifo;
    std::vector<std::string> environment;  // with TERMINFO, HOME and TERMINFO_DIRS naming the places
    Taken taken;
};

void PrintTo(const OrderCase& param, std::ostream* out) { *out << param.name; }

class TerminfoEntryOrder : public testing::TestWithParam<OrderCase> {};

// Three places A, B and C under the test's folder; B's entries lie in B/.terminfo, a home.
TEST_P(TerminfoEntryOrder, TheFirstPlaceInTheLibrarysOrderThatHasTheNameDecides) {
    const OrderCase& order = GetParam();
    TempFolder folder;
    const std::string root = folder.path();
    const auto place = [&root](const std::string& name) {
        return name == "B" ? root + "/B/.terminfo" : root + "/" + name;
    };
    for (const char* name : {"A", "B", "C"}) {
        ASSERT_EQ(mkdir((root + "/" + name).c_str(), 0755), 0);
    }
    if (order.eight[0] != '\0') {
        Compile(place(order.eight), "ordered|eight colours,\n\tuse=xterm,\n");
    }
    if (order.sixteen[0] != '\0') {
        Compile(place(order.sixteen), "ordered|sixteen colours,\n\tuse=xterm-256color,\n");
    }
    if (order.fifo[0] != '\0') {
        const std::string letter = place(order.fifo) + "/o";
        mkdir(place(order.fifo).c_str(), 0755);
        mkdir(letter.c_str(), 0755);
        ASSERT_EQ(mkfifo((letter + "/ordered").c_str(), 0644), 0);
    }
    std::vector<std::string> environment;
    for (std::string variable : order.environment) {
        for (std::size_t at; (at = variable.find('@')) != std::string::npos;) {
            variable.replace(at, 1, root + "/");
        }
        environment.push_back(variable);
    }
    TerminalOptions options;
    options.term = "ordered";
    const std::string bytes = YellowText(options, environment);
    const bool sixteen = bytes.find("\x1b[93m") != std::string::npos;
    const bool eight = bytes.find("\x1b[33m") != std::string::npos;
    EXPECT_EQ(sixteen, order.taken == Taken::SixteenColours) << bytes;
    EXPECT_EQ(eight, order.taken == Taken::EightColours) << bytes;
    if (order.taken == Taken::None) {
        EXPECT_EQ(bytes, "YY");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, TerminfoEntryOrder,
    testing::Values(
        OrderCase{"TerminfoBeforeHome", "A", "B", "", {"TERMINFO=@A", "HOME=@B"}, Taken::EightColours},
        OrderCase{
            "HomeBeforeTerminfoDirs", "C", "B", "", {"HOME=@B", "TERMINFO_DIRS=@C"}, Taken::SixteenColours},
        OrderCase{"TerminfoDirsInTheirOrder", "C", "A", "", {"TERMINFO_DIRS=@A:@C"}, Taken::SixteenColours},
        // An empty folder of the list is the system's, which has no "ordered".
        OrderCase{"EmptyFolderInTheList", "C", "", "", {"TERMINFO_DIRS=:@C"}, Taken::EightColours},
        OrderCase{"HomeAlone", "", "B", "", {"HOME=@B"}, Taken::SixteenColours},
        // A FIFO first is no entry: the later one is not taken either, and nothing waits.
        OrderCase{"FifoFirstIsNoEntry", "", "C", "A", {"TERMINFO=@A", "TERMINFO_DIRS=@C"}, Taken::None},
        OrderCase{"NowhereIsNoEntry", "", "", "", {"TERMINFO=@A", "HOME=@B"}, Taken::None}),
    [](const testing::TestParamInfo<OrderCase>& param) { return std::string(param.param.name); });

// A link or a copy under another name is an alias, as the library takes it: the entry's own names
// need not hold the name.
TEST(TerminfoEntry, AnEntryFoundUnderAnotherNameIsTaken) {
    TempFolder folder;
    const std::string entries = folder.path() + "/terminfo";
    Compile(entries, "ordered|sixteen colours,\n\tuse=xterm-256color,\n");
    for (const char* alias :
         {"linked", "copied", "l", "ordered-with-a-much-longer-name-that-changes-the-evenness"}) {
        SCOPED_TRACE(alias);
        const std::string letter = entries + "/" + alias[0];
        mkdir(letter.c_str(), 0755);
        const std::string path = letter + "/" + alias;
        if (alias[0] == 'c') {
            WriteFileBytes(path, ReadFileBytes(entries + "/o/ordered").value_or(""));
        } else {
            ASSERT_EQ(symlink((entries + "/o/ordered").c_str(), path.c_str()), 0);
        }
        TerminalOptions options;
        options.term = alias;
        options.terminfo = entries.c_str();
        const std::string bytes = YellowText(options, {});
        EXPECT_NE(bytes.find("\x1b[93m"), std::string::npos) << bytes;
    }
}

// A setaf that its padding makes long: its bright yellow is "\x1b[93m" and a padding of `digits`
// digits, which the console takes out. The formatter has room for 255 bytes: a capability that fits
// is taken, and one a byte longer is as absent as one the entry lacks, neither cut nor overrun.
TEST(TerminfoEntry, ACapabilityIsTakenWhileItsFormattedTextFitsTheRoom) {
    constexpr std::size_t kRoom = 255;
    const std::string yellow = "\x1b[93m";
    for (const std::size_t length : {kRoom, kRoom + 1}) {
        SCOPED_TRACE(testing::Message() << length << " bytes");
        const std::size_t digits = length - yellow.size() - std::string("$<>").size();
        TempFolder folder;
        const std::string entries = folder.path() + "/terminfo";
        Compile(entries,
                "padded|long padding,\n\tcolors#16,\n\tsetaf=\\E[%?%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%;m$<" +
                    std::string(digits - 1, '0') + "1>,\n\tuse=xterm-16color,\n");
        TerminalOptions options;
        options.term = "padded";
        options.terminfo = entries.c_str();
        const std::string bytes = YellowText(options, {});
        EXPECT_EQ(bytes.find("$<"), std::string::npos) << bytes;
        EXPECT_EQ(bytes.find(yellow) != std::string::npos, length <= kRoom) << bytes;
    }
}

// A parameter that the call does not pass reads as zero, as the library gives it: this setaf would
// put a bold before the colour for a second parameter other than zero.
TEST(TerminfoEntry, AParameterNotPassedReadsAsZero) {
    TempFolder folder;
    const std::string entries = folder.path() + "/terminfo";
    Compile(entries,
            "second|reads a second parameter,\n\tcolors#16,\n"
            "\tsetaf=\\E[%?%p2%t1;%;%?%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%;m,\n\tuse=xterm-16color,\n");
    TerminalOptions options;
    options.term = "second";
    options.terminfo = entries.c_str();
    const std::string bytes = YellowText(options, {});
    EXPECT_NE(bytes.find("\x1b[93m"), std::string::npos) << bytes;
}

// A csr that the formatter refuses for a window of 9 rows (INT_MIN % -1 there): a resize to 9 rows
// makes no sequences for that height, so after a stop the text area made for the old height is not
// taken again in the window of the new one.
TEST(TerminfoEntry, AResizeToAHeightWithoutSequencesTakesNoOldTextAreaAfterAStop) {
    TempFolder folder;
    const std::string entries = folder.path() + "/terminfo";
    Compile(entries,
            "refuses|refuses a region of 9 rows,\n"
            "\tcsr=%?%p2%{7}%=%t%{65536}%{32768}%*%{0}%{1}%-%m%d%e\\E[%i%p1%d;%p2%dr%;,\n"
            "\tuse=xterm-256color,\n");
    TerminalOptions options;
    options.term = "refuses";
    options.terminfo = entries.c_str();
    options.job = TerminalJob::Foreground;
    const TerminalRun run = RunOnTerminal(options, [] {
        char* argv[] = {programName, nullptr};
        StartProgram(1, argv);
        ConsoleClear();
        ConsoleWriteLine("a", 1);
        winsize taller{};
        taller.ws_col = 20;
        taller.ws_row = 9;
        ioctl(STDOUT_FILENO, TIOCSWINSZ, &taller);
        FlushConsole();
        raise(SIGTSTP);
        ConsoleWriteLine("b", 1);
        EndProgram();
    });
    ASSERT_TRUE(run.stopped) << run.terminal;
    ASSERT_TRUE(run.exited) << strsignal(run.signal);
    const std::string continued = run.terminal.substr(run.atStop.size());
    EXPECT_EQ(continued.find("\x1b[1;"), std::string::npos) << continued;
}

// An entry of `colours` colours with xterm-direct's setaf: colours 0-7 as SGR 30-37, any other number
// as an RGB value.
std::string DirectColourEntry(const std::string& colours) {
    return "direct|direct colour,\n"
           "\tcolors#" +
           colours +
           ", pairs#0x10000, RGB,\n"
           "\tsetaf=\\E[%?%p1%{8}%<%t3%p1%d%e38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m,\n"
           "\tsetab=\\E[%?%p1%{8}%<%t4%p1%d%e48:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m,\n"
           "\tuse=xterm-256color,\n";
}

// An entry of direct colour: its numbers past 7 are RGB values (colour 14 would be near black), so
// the bright colours are the hues in bold, as on an 8-colour terminal. Any count past a palette's 256
// is direct colour.
TEST(TerminfoEntry, DirectColourGetsTheBrightColoursByBold) {
    for (const char* colours : {"0x1000000", "257"}) {
        SCOPED_TRACE(colours);
        TempFolder folder;
        const std::string entries = folder.path() + "/terminfo";
        Compile(entries, DirectColourEntry(colours));
        TerminalOptions options;
        options.term = "direct";
        options.terminfo = entries.c_str();
        const std::string bytes = YellowText(options, {});
        EXPECT_EQ(bytes.find("38:2"), std::string::npos) << bytes;
        TerminalModel screen(options.columns, options.rows, '#');
        screen.Feed(bytes);
        EXPECT_TRUE(screen.Errors().empty()) << screen.Errors().front();
        EXPECT_EQ(screen.Row(1), "YY");
        EXPECT_EQ(screen.Colour(1, 1), 14);
        EXPECT_EQ(screen.Colour(1, 2), 14);
        EXPECT_TRUE(screen.DefaultAttributes());
    }
}

}  // namespace
