// The ends of the DOS checker started through EXECSNAP, and what each must leave behind.
#include "tests/dos/program_end_cases.h"

#include <cstring>
#include <filesystem>
#include <iomanip>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/dos/exec_snapshot.h"

namespace fs = std::filesystem;

namespace {

constexpr char kReportName[] = "SNAP.BIN";
// INT 21h AH=4Dh: AH 0 is an end through 4Ch (or INT 20h), AL the exit code.
constexpr std::uint16_t kNormalEndExitCodeZero = 0x0000;

std::string Hex(unsigned value, int digits) {
    std::ostringstream text;
    text << std::hex << std::uppercase << std::setfill('0') << std::setw(digits) << value;
    return text.str();
}

std::uint32_t Vector(const MachineSnapshot& snapshot, int number) {
    std::uint32_t vector;
    std::memcpy(&vector, snapshot.vectors + 4 * number, sizeof(vector));
    return vector;
}

// EXEC points INT 22h at its caller's return address, and DOS puts that back from the child's PSP
// when the child ends, whatever the child did: the one vector that differs by design.
constexpr int kTerminateAddress = 0x22;

// The vectors that differ, each as "NNh SSSS:OOOO -> SSSS:OOOO"; empty when none does.
std::string ChangedVectors(const MachineSnapshot& before, const MachineSnapshot& after) {
    std::string changed;
    for (int number = 0; number < kInterruptVectors; ++number) {
        const std::uint32_t was = Vector(before, number);
        const std::uint32_t is = Vector(after, number);
        if (was == is || number == kTerminateAddress) continue;
        changed += Hex(number, 2) + "h " + Hex(was >> 16, 4) + ":" + Hex(was & 0xFFFF, 4) + " -> " +
                   Hex(is >> 16, 4) + ":" + Hex(is & 0xFFFF, 4) + "\n";
    }
    return changed;
}

std::string MemoryChain(const MachineSnapshot& snapshot) {
    std::string chain;
    for (int i = 0; i < snapshot.blockCount && i < kMaxMemoryBlocks; ++i) {
        const MemoryBlock& block = snapshot.blocks[i];
        chain += Hex(block.segment, 4) + " " + static_cast<char>(block.type) + " owner " +
                 Hex(block.owner, 4) + " size " + Hex(block.paragraphs, 4) + "\n";
    }
    return chain;
}

Preparation ResultFileIsADirectory() {
    return [](const std::string& folder) { fs::create_directory(folder + "/314.159"); };
}

struct EndCase {
    std::string label;
    bool breakCheckingOn;
    std::string tail;  // the checker's command tail
    std::vector<Preparation> preparations;
    std::string outputPiece;  // a text of this end in the checker's output; 314.159 tells the notice
    std::optional<std::string> result;  // what 314.159 holds afterwards; none: no such file
};

}  // namespace

void ExpectEveryEndThroughExecLeavesTheMachineAsFound(const DosRunner& run, const std::string& execSnap,
                                                      const std::string& checker) {
    const std::vector<EndCase> cases = {
        {"listing, every file passes; checking on",
         true,
         "L",
         {},
         SupportName(5) + "... Authenticated\r\n",
         kMinusOne},
        {"listing, every file passes; checking off",
         false,
         "L",
         {},
         SupportName(5) + "... Authenticated\r\n",
         kMinusOne},
        {"launch, a damaged file: the notice", true, "", {Damaged(2)}, "", kZero},
        {"a missing file", true, "L", {Missing(3)}, "is missing!\r\n", std::nullopt},
        {"the result file refused: the fatal error report",
         true,
         "L",
         {ResultFileIsADirectory()},
         "Path/File access error in module AUTHEN",
         std::nullopt},
    };
    TempFolder top;
    std::vector<std::string> commands;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string name = "CASE" + std::to_string(i);
        fs::create_directory(top / name);
        CopyRelease(AUTHEN_DEMO_RELEASE_DIR, top / name, cases[i].preparations);
        commands.push_back("cd \\" + name);
        // Standard input is not the console, so the fatal report asks for no key.
        commands.push_back(execSnap + " " + (cases[i].breakCheckingOn ? "1" : "0") + " " + kReportName + " " +
                           checker + (cases[i].tail.empty() ? "" : " " + cases[i].tail) + "<NUL>OUT.TXT");
    }
    ASSERT_TRUE(run(top.path(), commands)) << "the DOS run did not end within its time limit";

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const EndCase& c = cases[i];
        SCOPED_TRACE(c.label);
        const std::string folder = top / ("CASE" + std::to_string(i));
        const std::optional<std::string> bytes = ReadFileBytes(folder + "/" + kReportName);
        ASSERT_TRUE(bytes && bytes->size() == sizeof(ExecReport)) << "EXECSNAP wrote no report";
        ExecReport report;
        std::memcpy(&report, bytes->data(), sizeof(report));

        ASSERT_EQ(report.execError, 0) << "EXEC refused to start the checker";
        EXPECT_EQ(Hex(report.returnCode, 4), Hex(kNormalEndExitCodeZero, 4));
        EXPECT_NE(ReadFileBytes(folder + "/OUT.TXT").value_or("").find(c.outputPiece), std::string::npos)
            << "not the end this case is about";
        if (c.result) {
            EXPECT_EQ(ReadFileBytes(folder + "/314.159"), c.result);
        } else {
            EXPECT_FALSE(fs::is_regular_file(folder + "/314.159"));
        }

        EXPECT_EQ(int{report.before.breakChecking}, c.breakCheckingOn ? 1 : 0);
        EXPECT_EQ(int{report.after.breakChecking}, int{report.before.breakChecking}) << "Ctrl-Break checking";
        EXPECT_EQ(ChangedVectors(report.before, report.after), "");
        EXPECT_EQ(report.after.largestFreeError, 8) << "DOS's memory chain";
        EXPECT_EQ(Hex(report.after.largestFreeBlock, 4), Hex(report.before.largestFreeBlock, 4))
            << "largest free memory block, paragraphs";
        EXPECT_EQ(MemoryChain(report.after), MemoryChain(report.before));
    }
}
