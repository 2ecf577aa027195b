// WORDSUM.EXE in DOSBox against the host wordsum: the same sums over files around the 1024-byte
// piece, taken in two orders (the files share one read buffer, so a sum can depend on those before).
#include <gtest/gtest.h>

#include "tests/dos/dos_fixtures.h"
#include "tests/program_run.h"

namespace {

struct Fixture {
    const char* name;
    std::size_t size;
};

constexpr Fixture kFixtures[] = {
    {"EMPTY.BIN", 0}, {"ODD.BIN", 7}, {"K1.BIN", 1024}, {"K1P1.BIN", 1025}, {"BIG.BIN", 64 * 1024 + 1},
};

std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

TEST(WordsumDos, PrintsTheHostSumsInEitherOrder) {
    TempFolder folder;
    unsigned start = 3;
    for (const Fixture& fixture : kFixtures) WriteFileBytes(folder / fixture.name, CyclingBytes(fixture.size, start += 40));
    const std::vector<std::vector<std::string>> orders = {
        {"K1P1.BIN", "ODD.BIN", "EMPTY.BIN", "K1.BIN", "BIG.BIN", "ODD.BIN"},
        {"BIG.BIN", "ODD.BIN", "K1P1.BIN", "EMPTY.BIN", "ODD.BIN", "K1.BIN"},
    };
    std::vector<std::string> commands;
    for (std::size_t i = 0; i < orders.size(); ++i) {
        std::string names;
        for (const std::string& name : orders[i]) names += (names.empty() ? "" : " ") + name;
        commands.push_back(Redirected(kDosWordsum, names, "SUMS" + std::to_string(i) + ".TXT"));
    }
    ASSERT_TRUE(RunInDosbox(folder.path(), commands)) << "DOSBox did not end within its time limit";
    for (std::size_t i = 0; i < orders.size(); ++i) {
        const ProgramRun host = RunProgram(AUTHEN_WORDSUM, orders[i], folder.path());
        ASSERT_EQ(host.exitCode, 0);
        EXPECT_EQ(ReadFileBytes(folder / ("SUMS" + std::to_string(i) + ".TXT")), WithCrLf(host.output)) << "order " << i;
    }
}

}  // namespace
