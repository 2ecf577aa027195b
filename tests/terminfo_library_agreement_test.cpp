// Our formatter against the terminfo library's tparm on every entry the system has (`toe -a`), for the
// parameters the console passes: csr with the text area's and the whole screen's rows of windows of
// 2 to 300 rows, setaf and setab for colours 0-15. Wherever ours gives a result, the library's is the
// same; where ours refuses, the library is not asked (it may fault there).
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/terminfo_format.h"

// term.h defines a macro for every capability name (lines, columns, ...); nothing below uses them.
#include <term.h>

namespace {

constexpr int kMostRows = 300;
constexpr int kColours = 16;

std::vector<std::string> SystemEntries() {
    std::vector<std::string> names;
    FILE* list = popen("toe -a 2>/dev/null", "r");
    if (list == nullptr) {
        return names;
    }
    char line[4096];
    while (std::fgets(line, sizeof line, list) != nullptr) {
        const std::size_t end = std::strcspn(line, " \t\n");
        // toe marks the folder it lists next with "-->".
        if (end > 0 && std::strncmp(line, "-->", 3) != 0) {
            names.emplace_back(line, end);
        }
    }
    pclose(list);
    return names;
}

// What the child wrote to the pipe `report` before it ended, and whether it ended by exiting.
std::string ChildReport(const int (&report)[2], pid_t child, bool& exited) {
    close(report[1]);
    std::string message;
    char bytes[4096];
    for (ssize_t count; (count = read(report[0], bytes, sizeof bytes)) > 0;) {
        message.append(bytes, static_cast<std::size_t>(count));
    }
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    exited = WIFEXITED(status);
    return message;
}

struct Tally {
    long agreed = 0;
    long refused = 0;
};

void Compare(const char* entry, const char* name, int first, int second, std::string& disagreements,
             Tally& tally) {
    const char* capability = tigetstr(name);
    if (capability == nullptr || capability == reinterpret_cast<char*>(-1) ||
        std::strstr(capability, "%s") != nullptr || std::strstr(capability, "%l") != nullptr) {
        return;
    }
    const std::int32_t parameters[kTerminfoParameters] = {first, second};
    char ours[1024];
    std::size_t length = 0;
    if (!FormatTerminfoString(capability, parameters, ours, sizeof ours, length)) {
        ++tally.refused;
        return;
    }
    const char* library =
        tparm(capability, static_cast<long>(first), static_cast<long>(second), 0L, 0L, 0L, 0L, 0L, 0L, 0L);
    if (library != nullptr && std::string(library) == std::string(ours, length)) {
        ++tally.agreed;
        return;
    }
    if (disagreements.size() < 2000) {
        disagreements += std::string(entry) + " " + name + "(" + std::to_string(first) + "," +
                         std::to_string(second) + ")\n";
    }
}

// In a child of its own for each entry: the library's state (its static variables among it) starts
// anew, and a fault of the library on a string ours took shows as that child's end.
std::string CompareEntry(const std::string& entry, Tally& total) {
    int report[2];
    if (pipe(report) != 0) {
        return "pipe failed";
    }
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        std::string disagreements;
        Tally tally;
        int error = 0;
        if (setupterm(entry.c_str(), STDERR_FILENO, &error) == 0) {
            for (int rows = 2; rows <= kMostRows; ++rows) {
                Compare(entry.c_str(), "csr", 0, rows - 2, disagreements, tally);
            }
            Compare(entry.c_str(), "csr", 0, kMostRows - 1, disagreements, tally);
            for (int colour = 0; colour < kColours; ++colour) {
                Compare(entry.c_str(), "setaf", colour, 0, disagreements, tally);
                Compare(entry.c_str(), "setab", colour, 0, disagreements, tally);
            }
        }
        const std::string message =
            std::to_string(tally.agreed) + " " + std::to_string(tally.refused) + "\n" + disagreements;
        (void)write(report[1], message.data(), message.size());
        _exit(0);
    }
    bool exited = false;
    const std::string message = ChildReport(report, child, exited);
    if (!exited) {
        return entry + ": the library's tparm ended the child on a string ours took\n";
    }
    long agreed = 0;
    long refused = 0;
    if (std::sscanf(message.c_str(), "%ld %ld", &agreed, &refused) != 2) {
        return entry + ": no report\n";
    }
    total.agreed += agreed;
    total.refused += refused;
    return message.substr(message.find('\n') + 1);
}

TEST(TerminfoLibraryAgreement, OurFormatterGivesTheLibrarysResultOnEveryEntryItTakes) {
    const std::vector<std::string> entries = SystemEntries();
    ASSERT_FALSE(entries.empty()) << "toe (ncurses-bin) listed no entries";
    Tally total;
    std::string disagreements;
    for (const std::string& entry : entries) {
        disagreements += CompareEntry(entry, total);
    }
    EXPECT_EQ(disagreements, "");
    EXPECT_GT(total.agreed, 0);
    std::printf("%zu entries: %ld results agreed, %ld strings refused\n", entries.size(), total.agreed,
                total.refused);
}

// Strings made at random from the items of the language, each with parameters at the edges: wherever
// ours takes one, the library gives the same bytes (and does not fault: the child would end).
TEST(TerminfoLibraryAgreement, RandomStringsOurFormatterTakesGiveTheLibrarysResult) {
    static const char* const kItems[] = {
        "%p1",  "%p2", "%p9",   "%{0}", "%{1}", "%{7}", "%{65536}", "%{2147483647}",
        "%'a'", "%+",  "%-",    "%*",   "%/",   "%m",   "%&",       "%|",
        "%^",   "%=",  "%<",    "%>",   "%A",   "%O",   "%!",       "%~",
        "%i",   "%?",  "%t",    "%e",   "%;",   "%d",   "%c",       "%x",
        "%X",   "%o",  "%:-3d", "%#x",  "% d",  "%02d", "%.3d",     "%5.2o",
        "%Pa",  "%gz", "%PA",   "%gA",  "%%",   "x",    ";",        "$<5>",
        "%",    "%'",  "%{",    "%l",   "%s"};
    static const std::int32_t kValues[] = {0, 1, -1, 2, 8, 15, 255, 256, 65535, INT_MAX, INT_MIN};
    constexpr int kStrings = 1000000;
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        std::mt19937 random(20270104);
        std::string disagreements;
        long agreed = 0;
        for (int n = 0; n < kStrings; ++n) {
            std::string format;
            for (int items = 1 + static_cast<int>(random() % 12); items > 0; --items) {
                format += kItems[random() % (sizeof kItems / sizeof kItems[0])];
            }
            std::int32_t parameters[kTerminfoParameters] = {};
            for (std::int32_t& parameter : parameters) {
                parameter = kValues[random() % (sizeof kValues / sizeof kValues[0])];
            }
            char ours[1024];
            std::size_t length = 0;
            if (!FormatTerminfoString(format.c_str(), parameters, ours, sizeof ours, length)) {
                continue;
            }
            const char* library = tparm(format.c_str(), static_cast<long>(parameters[0]),
                                        static_cast<long>(parameters[1]), static_cast<long>(parameters[2]),
                                        static_cast<long>(parameters[3]), static_cast<long>(parameters[4]),
                                        static_cast<long>(parameters[5]), static_cast<long>(parameters[6]),
                                        static_cast<long>(parameters[7]), static_cast<long>(parameters[8]));
            if (library != nullptr && std::string(library) == std::string(ours, length)) {
                ++agreed;
            } else if (disagreements.size() < 2000) {
                disagreements += format + " p1=" + std::to_string(parameters[0]) + "\n";
            }
        }
        const std::string message = std::to_string(agreed) + "\n" + disagreements;
        (void)write(report[1], message.data(), message.size());
        _exit(0);
    }
    bool exited = false;
    const std::string message = ChildReport(report, child, exited);
    ASSERT_TRUE(exited) << "the library faulted on a string ours took";
    const std::size_t end = message.find('\n');
    ASSERT_NE(end, std::string::npos);
    const long agreed = std::stol(message.substr(0, end));
    EXPECT_GT(agreed, kStrings / 100);
    std::printf("%d strings: ours took %ld, each as the library formats it\n", kStrings, agreed);
    EXPECT_EQ(message.substr(end + 1), "");
}

}  // namespace
