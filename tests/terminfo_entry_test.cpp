// Which terminfo entry the host console takes: the library's search order over TERMINFO,
// ~/.terminfo, TERMINFO_DIRS and the system's folders, the first file found deciding, and what a
// direct-colour entry gives.
#include <fcntl.h>
#include <sys/inotify.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <climits>
#include <algorithm>
#include <string>
#include <utility>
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

// term.h defines a macro for every capability name; the two that are also names of ours go.
#include <term.h>
#undef columns
#undef lines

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

// SetUpTerminfoEntry itself, in a child of this process: which files and names it takes, and whether
// the library then holds the whole entry. `T` holds, compiled, "ordered" (xterm-256color, in the
// extended format), "eight" (xterm, in the legacy one), "long" and "mid" (names of 510 and 200
// bytes), "solo" (one name, no description) and "bold" (its first boolean set); each case puts more
// under the test's folder, `W` being the working folder.
enum class Loaded { No, Sixteen, Eight, Spoilt };  // Sixteen: xterm-256color's colours; Eight: xterm's

struct LoadCase {
    const char* name;
    const char* term;
    // path under the test's folder -> its bytes, one of the Bytes() names, "fifo", or a link's target
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::pair<const char*, const char*>> environment;  // '@' is the test's folder
    Loaded loaded;
    const char* unreadable = nullptr;  // a file made mode 0, and the child run as a user it keeps out
};

void PrintTo(const LoadCase& param, std::ostream* out) { *out << param.name; }

// Creates the folders leading to `path`.
void MakeFoldersFor(const std::string& path) {
    for (std::size_t at = 1; (at = path.find('/', at)) != std::string::npos; ++at) {
        mkdir(path.substr(0, at).c_str(), 0755);
    }
}

// setupterm's limit on an entry given in TERMINFO, which SetUpTerminfoEntry must keep to.
constexpr std::size_t kLibrarysMostEntryBytes = 32768;

// An entry whose names field (its NUL included) is `size` bytes: "<name>|xxx...".
std::string LongNamesSource(const std::string& name, std::size_t size) {
    return name + "|" + std::string(size - name.size() - 2, 'x') + ",\n\tuse=xterm-256color,\n";
}

class TerminfoEntryLoad : public testing::TestWithParam<LoadCase> {
protected:
    std::string Bytes(const std::string& kind) const {
        const auto compiled = [this](const char* path) { return ReadFileBytes(root_ + path).value_or(""); };
        if (kind == "ordered") return compiled("/T/o/ordered");
        if (kind == "eight") return compiled("/T/e/eight");
        if (kind == "long") return compiled("/T/l/long");
        if (kind == "solo") return compiled("/T/s/solo");
        if (kind == "mid") return compiled("/T/m/mid");
        if (kind == "bold") return compiled("/T/b/bold");
        for (const auto& [padding, size] : {std::pair{"near the limit", kLibrarysMostEntryBytes - 64},
                                            std::pair{"at the limit", kLibrarysMostEntryBytes},
                                            std::pair{"over the limit", kLibrarysMostEntryBytes + 1}}) {
            if (kind == padding) {
                std::string padded = compiled("/T/o/ordered");
                padded.resize(size, '\0');
                return padded;
            }
        }
        return kind;
    }

    TempFolder folder_;
    std::string root_ = folder_.path();
};

constexpr int kLeaked = 8;
constexpr int kFifoOpened = 16;

// What the child's SetUpTerminfoEntry gave, as its exit code.
Loaded LoadInChild(const LoadCase& load, const std::string& root) {
    const pid_t child = fork();
    if (child == 0) {
        for (const char* variable : {"TERMINFO", "HOME", "TERMINFO_DIRS"}) unsetenv(variable);
        for (const auto& [variable, value] : load.environment) {
            std::string text = value;
            for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, root + "/");
            setenv(variable, text.c_str(), 1);
        }
        const RunUser user = UnprivilegedUser();
        if (chdir((root + "/W").c_str()) != 0 ||
            (load.unreadable != nullptr && (setgid(user.gid) != 0 || setuid(user.uid) != 0))) {
            _exit(99);
        }
        // Standard input closed, so that the entry is read through descriptor 0, and an error code
        // left over from an interrupted call: neither may change what is taken.
        const int terminal = open("/dev/null", O_WRONLY | O_CLOEXEC);
        // A FIFO is never even opened: an open of one can wake a writer that waits for a reader.
        const int opens = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        for (const auto& [path, kind] : load.files) {
            if (kind == "fifo" && inotify_add_watch(opens, (root + "/" + path).c_str(), IN_OPEN) < 0)
                _exit(98);
        }
        close(STDIN_FILENO);
        errno = EINTR;
        const bool taken = SetUpTerminfoEntry(load.term, terminal);
        // The entry's descriptor, 0, closed again.
        inotify_event event;
        const int leaked = (fcntl(STDIN_FILENO, F_GETFD) != -1 ? kLeaked : 0) |
                           (read(opens, &event, sizeof event) > 0 ? kFifoOpened : 0);
        if (!taken) _exit(static_cast<int>(Loaded::No) | leaked);
        const char* setaf = tigetstr(const_cast<char*>("setaf"));
        const std::string colour = setaf != nullptr && setaf != reinterpret_cast<char*>(-1) ? setaf : "";
        const int colours = tigetnum(const_cast<char*>("colors"));
        Loaded loaded = Loaded::Spoilt;
        if (colours == 256 && colour.find("38;5;") != std::string::npos) loaded = Loaded::Sixteen;
        if (colours == 8 && colour == "\x1b[3%p1%dm") loaded = Loaded::Eight;
        _exit(static_cast<int>(loaded) | leaked);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        (WEXITSTATUS(status) & ~(kLeaked | kFifoOpened)) > 3) {
        ADD_FAILURE() << "the child did not run: " << status;
        return Loaded::Spoilt;
    }
    EXPECT_EQ(WEXITSTATUS(status) & kLeaked, 0) << "the entry's descriptor is left open";
    EXPECT_EQ(WEXITSTATUS(status) & kFifoOpened, 0) << "a FIFO was opened";
    return static_cast<Loaded>(WEXITSTATUS(status) & ~(kLeaked | kFifoOpened));
}

TEST_P(TerminfoEntryLoad, TakesOnlyWhatTheLibraryWouldAndHandsItOverWhole) {
    const LoadCase& load = GetParam();
    Compile(root_ + "/T",
            "ordered|sixteen colours,\n\tuse=xterm-256color,\neight|eight colours,\n\tuse=xterm,\n" +
                LongNamesSource("long", 512 - 2) + LongNamesSource("mid", 200) +
                "solo,\n\tuse=xterm-256color,\n" + "bold|first boolean set,\n\tbw, use=xterm-256color,\n");
    ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root_ + "/W").c_str(), 0755), 0);
    for (const auto& [path, kind] : load.files) {
        MakeFoldersFor(root_ + "/" + path);
        if (kind == "fifo" || kind[0] == '/') {
            unlink((root_ + "/" + path).c_str());
        }
        if (kind == "fifo") {
            ASSERT_EQ(mkfifo((root_ + "/" + path).c_str(), 0644), 0);
        } else if (kind[0] == '/') {
            ASSERT_EQ(symlink(kind.c_str(), (root_ + "/" + path).c_str()), 0);
        } else {
            WriteFileBytes(root_ + "/" + path, Bytes(kind));
        }
    }
    if (load.unreadable != nullptr) {
        ASSERT_EQ(chmod((root_ + "/" + load.unreadable).c_str(), 0), 0);
    }
    EXPECT_EQ(LoadInChild(load, root_), load.loaded);
}

// A path of PATH_MAX bytes does not fit: it is no place to look, not one cut to the file one letter
// shorter that lies there.
TEST(TerminfoEntry, APathOfPathMaxBytesIsNoPlace) {
    TempFolder folder;
    const std::string root = folder.path();
    ASSERT_EQ(chmod(root.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root + "/W").c_str(), 0755), 0);
    Compile(root + "/T", "ordered|sixteen colours,\n\tuse=xterm-256color,\n");
    const std::string tail = "/o/ordered";
    std::string entries = root;
    while (entries.size() + tail.size() < PATH_MAX) {
        entries +=
            "/" + std::string(std::min<std::size_t>(200, PATH_MAX - entries.size() - tail.size() - 1), 'p');
    }
    ASSERT_EQ(entries.size() + tail.size(), static_cast<std::size_t>(PATH_MAX));
    const std::string cut = entries + tail.substr(0, tail.size() - 1);
    MakeFoldersFor(cut);
    WriteFileBytes(cut, ReadFileBytes(root + "/T/o/ordered").value_or(""));
    ASSERT_EQ(ReadFileBytes(cut).value_or("").size(),
              ReadFileBytes(root + "/T/o/ordered").value_or("").size());
    EXPECT_EQ(LoadInChild(LoadCase{"", "ordered", {}, {{"TERMINFO", entries.c_str()}}, Loaded::No}, root),
              Loaded::No);
    // The same file under its own name, a path that fits, is taken.
    EXPECT_EQ(LoadInChild(LoadCase{"", "ordere", {}, {{"TERMINFO", entries.c_str()}}, Loaded::No}, root),
              Loaded::Sixteen);
}

// A crafted entry's bytes, NULs included.
template <std::size_t size>
std::string Raw(const char (&bytes)[size]) {
    return std::string(bytes, size - 1);
}

const std::pair<const char*, const char*> kInT = {"TERMINFO", "@T"};
const std::pair<const char*, const char*> kHomeH = {"HOME", "@H"};

INSTANTIATE_TEST_SUITE_P(
    Entries, TerminfoEntryLoad,
    testing::Values(
        LoadCase{"ItsOwnName", "ordered", {}, {kInT}, Loaded::Sixteen},
        // Aliases of each evenness, in both formats: the name put before the entry's names moves what
        // follows them.
        LoadCase{"OneLetterAlias", "l", {{"T/l/l", "ordered"}}, {kInT}, Loaded::Sixteen},
        LoadCase{"TwoLetterAlias", "lo", {{"T/l/lo", "ordered"}}, {kInT}, Loaded::Sixteen},
        LoadCase{"LegacyFormatAlias", "e", {{"T/e/e", "eight"}}, {kInT}, Loaded::Eight},
        LoadCase{"LegacyFormatTwoLetterAlias", "ei", {{"T/e/ei", "eight"}}, {kInT}, Loaded::Eight},
        // The library takes at most 512 bytes of names.
        LoadCase{"AliasOfAnEntryOfOneName", "so", {{"T/s/so", "solo"}}, {kInT}, Loaded::Sixteen},
        LoadCase{"AliasOfNamesOfMoreThanAByte", "m", {{"T/m/m", "mid"}}, {kInT}, Loaded::Sixteen},
        // Crafted entries under an alias: only a sound one is named, and no count is trusted.
        LoadCase{"AliasOfAnEntryOfNamesAlone",
                 "a",
                 {{"T/a/a", Raw("\x1e\x02\x02\0\0\0\0\0\0\0\0\0e\0")}},
                 {kInT},
                 Loaded::Spoilt},
        LoadCase{"AliasOfCountsPastTheFile",
                 "a",
                 {{"T/a/a", Raw("\x1e\x02\xff\x7f\xff\x7f\0\0\0\0\0\0e\0")}},
                 {kInT},
                 Loaded::No},
        LoadCase{"AliasOfNamesWithoutTheirNul",
                 "a",
                 {{"T/a/a", Raw("\x1e\x02\x03\0\0\0\0\0\0\0\0\0abc")}},
                 {kInT},
                 Loaded::No},
        LoadCase{"AliasOfNoNames", "a", {{"T/a/a", Raw("\x1e\x02\0\0\0\0\0\0\0\0\0\0")}}, {kInT}, Loaded::No},
        LoadCase{"AliasOfAnotherMagic",
                 "a",
                 {{"T/a/a", Raw("\x1f\x02\x02\0\0\0\0\0\0\0\0\0e\0")}},
                 {kInT},
                 Loaded::No},
        LoadCase{"AliasOfAnEntryWhoseFirstBooleanIsSet", "bo", {{"T/b/bo", "bold"}}, {kInT}, Loaded::Sixteen},
        // The alias still fits the library's limit.
        LoadCase{"AliasNearTheSizeLimit", "l", {{"T/l/l", "near the limit"}}, {kInT}, Loaded::Sixteen},
        LoadCase{"AliasThatFillsTheNames", "a", {{"T/a/a", "long"}}, {kInT}, Loaded::Sixteen},
        LoadCase{"AliasOneBytePastTheNames", "ab", {{"T/a/ab", "long"}}, {kInT}, Loaded::No},
        LoadCase{"AtTheSizeLimit", "ordered", {{"T/o/ordered", "at the limit"}}, {kInT}, Loaded::Sixteen},
        // One that the alias takes past the library's limit.
        LoadCase{"AliasAtTheSizeLimit", "l", {{"T/l/l", "at the limit"}}, {kInT}, Loaded::No},
        LoadCase{
            "OneByteOverTheSizeLimit", "ordered", {{"T/o/ordered", "over the limit"}}, {kInT}, Loaded::No},
        LoadCase{"Fifo", "ordered", {{"T/o/ordered", "fifo"}}, {kInT}, Loaded::No},
        // A plain file whose size says 0 and that reads in pieces, each a page at most.
        LoadCase{"FileReadInPieces", "ordered", {{"T/o/ordered", "/proc/self/maps"}}, {kInT}, Loaded::No},
        // Another, which may hold more than the limit.
        LoadCase{
            "LargerFileReadInPieces", "ordered", {{"T/o/ordered", "/proc/self/smaps"}}, {kInT}, Loaded::No},
        LoadCase{"EmptyFile", "ordered", {{"T/o/ordered", ""}}, {kInT}, Loaded::No},
        LoadCase{"ShorterThanAHeader", "ordered", {{"T/o/ordered", "\x1e\x02\x08"}}, {kInT}, Loaded::No},
        LoadCase{"EmptyName", "", {}, {kInT}, Loaded::No}, LoadCase{"Dot", ".", {}, {kInT}, Loaded::No},
        LoadCase{"DotDot", "..", {}, {kInT}, Loaded::No},
        LoadCase{"NameWithASlash", "o/ordered", {{"T/o/o/ordered", "ordered"}}, {kInT}, Loaded::No},
        // A file it may not read is passed over, as one that is not there.
        LoadCase{"UnreadableThenHome",
                 "ordered",
                 {{"H/.terminfo/o/ordered", "ordered"}},
                 {kInT, kHomeH},
                 Loaded::Sixteen,
                 "T/o/ordered"},
        // TERMINFO as a folder relative to the working one, whatever its first letters.
        LoadCase{"RelativeFolderNamedLikeHex",
                 "ordered",
                 {{"W/hexes/o/ordered", "ordered"}},
                 {{"TERMINFO", "hexes"}},
                 Loaded::Sixteen},
        LoadCase{"RelativeFolderNamedLikeB64",
                 "ordered",
                 {{"W/b64s/o/ordered", "ordered"}},
                 {{"TERMINFO", "b64s"}},
                 Loaded::Sixteen},
        // A description in TERMINFO is no folder, even where one of that name exists.
        LoadCase{"HexIsNoFolder",
                 "ordered",
                 {{"W/hex:00/o/ordered", "ordered"}},
                 {{"TERMINFO", "hex:00"}},
                 Loaded::No},
        LoadCase{"B64IsNoFolder",
                 "ordered",
                 {{"W/b64:AA/o/ordered", "ordered"}},
                 {{"TERMINFO", "b64:AA"}},
                 Loaded::No},
        LoadCase{"HexThenHome",
                 "ordered",
                 {{"H/.terminfo/o/ordered", "ordered"}},
                 {{"TERMINFO", "hex:00"}, kHomeH},
                 Loaded::Sixteen},
        LoadCase{"EmptyTerminfoThenHome",
                 "ordered",
                 {{"H/.terminfo/o/ordered", "ordered"}},
                 {{"TERMINFO", ""}, kHomeH},
                 Loaded::Sixteen},
        LoadCase{"OneLetterFolderOfTheList",
                 "ordered",
                 {{"W/x/o/ordered", "ordered"}},
                 {{"TERMINFO_DIRS", "x"}},
                 Loaded::Sixteen},
        // Any HOME or TERMINFO but an empty one.
        LoadCase{"HomeOfOneLetter",
                 "ordered",
                 {{"W/h/.terminfo/o/ordered", "ordered"}},
                 {{"HOME", "h"}},
                 Loaded::Sixteen},
        LoadCase{"TerminfoOfOneLetter",
                 "ordered",
                 {{"W/x/o/ordered", "ordered"}},
                 {{"TERMINFO", "x"}},
                 Loaded::Sixteen},
        // The system's folders last: xterm-256color is in them.
        LoadCase{"SystemFolder", "xterm-256color", {}, {}, Loaded::Sixteen},
        LoadCase{"LaterFolderOfTheList",
                 "ordered",
                 {{"D/o/ordered", "ordered"}},
                 {{"TERMINFO_DIRS", "@none:@D"}},
                 Loaded::Sixteen}),
    [](const testing::TestParamInfo<LoadCase>& param) { return std::string(param.param.name); });

}  // namespace
