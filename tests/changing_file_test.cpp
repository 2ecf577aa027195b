// A support file cut short, or no longer readable, while it is summed through the host DOS layer:
// the reads that follow give the short count, or the read report, that reading the file as it then
// stands gives. The change comes from a handler wrapped around the real layer, after a chosen read.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "check/word_sum.h"
#include "dosfile/file_calls.h"
#include "platform/configuration.h"
#include "platform/data_segment.h"
#include "platform/host/handle_table.h"
#include "platform/host/program_start.h"
#include "tests/child_run.h"
#include "tests/program_run.h"
#include "tests/scripted_dos.h"

namespace {

constexpr std::uint32_t kBlockBytes = AUTHEN_READ_AHEAD_BYTES;
constexpr std::uint8_t kReadFunction = 0x3F;

AUTHEN_MODULE_DATA char dosName[256];

// What happens to the file after the chosen read has been answered.
struct Change {
    int afterRead = 0;        // from 1; 0: nothing happens
    std::string path;         // the file being summed
    std::uint32_t cutTo = 0;  // cut the file to this length...
    int replacementFd = -1;   // ...or, when not -1, read from this descriptor from now on...
    std::string appended;     // ...or, when not empty, add these bytes at the file's end
    int readsSeen = 0;
};
Change change;

void ChangingHostDos(std::uint8_t number, const DosRegisters& in, DosRegisters& out) {
    HostDosServices(number, in, out);
    if ((static_cast<std::uint16_t>(in.ax) >> 8) != kReadFunction || ++change.readsSeen != change.afterRead) {
        return;
    }
    if (!change.appended.empty()) {
        const int fd = ::open(change.path.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::write(fd, change.appended.data(), change.appended.size()),
                  static_cast<ssize_t>(change.appended.size()));
        ::close(fd);
        return;
    }
    if (change.replacementFd < 0) {
        ASSERT_EQ(::truncate(change.path.c_str(), change.cutTo), 0);
        return;
    }
    const HostFile* file = FindHandle(static_cast<std::uint16_t>(in.bx));
    ASSERT_NE(file, nullptr);
    ASSERT_GE(::dup2(change.replacementFd, file->fd), 0);
}

std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
    }
    return bytes;
}

struct Summed {
    std::int32_t sum;
    std::vector<std::int16_t> counts;  // what each read returned
    std::vector<std::int16_t> buffer;  // ReadBuffer afterwards
};

// Sums the file at `path` as the check run does, from a zero ReadBuffer, with `how` applied.
Summed SumChanging(const std::string& path, const Change& how) {
    std::memset(ReadBuffer, 0, sizeof ReadBuffer);
    WordSum = 0;
    change = how;
    change.path = path;
    ScriptedDos dos;
    dos.SetFallback(ChangingHostDos);
    std::strcpy(dosName, path.c_str());
    const std::int16_t zero = 0;
    const std::int16_t handle = DosOpenFile(dosName, zero);
    DosMoveFilePointer(zero, handle);
    SumFile(handle);
    DosCloseFile(handle);
    Summed summed{WordSum, {}, {ReadBuffer, ReadBuffer + kReadBufferWords}};
    for (const ScriptedCall& call : dos.Calls()) {
        if ((static_cast<std::uint16_t>(call.in.ax) >> 8) == kReadFunction) {
            summed.counts.push_back(call.out.ax);
        }
    }
    WordSum = 0;
    return summed;
}

struct CutCase {
    const char* name;
    int afterRead;
    std::uint32_t cutTo;
};

void PrintTo(const CutCase& cut, std::ostream* out) { *out << cut.name; }

class FileCutWhileSummed : public ::testing::TestWithParam<CutCase> {};

// The cut lands past what the layer has read ahead, so the sum, every count and the stale bytes left
// in ReadBuffer are those of a file that always had the shorter length.
TEST_P(FileCutWhileSummed, ReadsEndWhereTheFileNowEnds) {
    const CutCase& cut = GetParam();
    TempFolder folder;
    const std::string bytes = Pattern(3 * kBlockBytes + 100);
    WriteFileBytes(folder / "cut", bytes);
    WriteFileBytes(folder / "short", bytes.substr(0, cut.cutTo));
    Change how;
    how.afterRead = cut.afterRead;
    how.cutTo = cut.cutTo;
    const Summed changing = SumChanging(folder / "cut", how);
    const Summed reference = SumChanging(folder / "short", Change{});
    EXPECT_EQ(changing.sum, reference.sum);
    EXPECT_EQ(changing.counts, reference.counts);
    EXPECT_EQ(changing.buffer, reference.buffer);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, FileCutWhileSummed,
    ::testing::Values(
        // 4m + 1 bytes in the last piece: its last word takes a byte the piece before left.
        CutCase{"IntoTheNextBlockOnAnOddCount", 1, kBlockBytes + 333},
        CutCase{"AtTheEndOfTheBlockRead", 1, kBlockBytes},
        CutCase{"OnAPieceBoundaryBlocksLater", static_cast<int>(kBlockBytes / 1024) + 1,
                3 * kBlockBytes - 1024}),
    [](const ::testing::TestParamInfo<CutCase>& param) { return std::string(param.param.name); });

struct GrowthCase {
    const char* name;
    std::uint32_t size;
    int afterRead;
};

void PrintTo(const GrowthCase& growth, std::ostream* out) { *out << growth.name; }

class FileGrownWhileSummed : public ::testing::TestWithParam<GrowthCase> {};

// The layer has read the file to its end, so it knows where the file ends: bytes added after that are
// not seen, and the sum, the counts and ReadBuffer are those of the file as it was.
TEST_P(FileGrownWhileSummed, EndsWhereTheFileEndedWhenItsEndWasRead) {
    const GrowthCase& growth = GetParam();
    TempFolder folder;
    const std::string bytes = Pattern(growth.size);
    WriteFileBytes(folder / "growing", bytes);
    WriteFileBytes(folder / "as-it-was", bytes);
    Change how;
    how.afterRead = growth.afterRead;
    how.appended = Pattern(3000).substr(1000);
    const Summed changing = SumChanging(folder / "growing", how);
    const Summed reference = SumChanging(folder / "as-it-was", Change{});
    EXPECT_EQ(changing.sum, reference.sum);
    EXPECT_EQ(changing.counts, reference.counts);
    EXPECT_EQ(changing.buffer, reference.buffer);
}

INSTANTIATE_TEST_SUITE_P(
    Growths, FileGrownWhileSummed,
    ::testing::Values(
        // The piece that ends the file is two reads after the change.
        GrowthCase{"ASmallFile", 2500, 1},
        // Whole pieces: the read that returns 0 comes after the change.
        GrowthCase{"ASmallFileOfWholePieces", 2048, 2},
        // The block's second fill reaches the end; the change comes after it.
        GrowthCase{"InTheSecondBlock", kBlockBytes + 1500, static_cast<int>(kBlockBytes / 1024) + 1}),
    [](const ::testing::TestParamInfo<GrowthCase>& param) { return std::string(param.param.name); });

struct BrokenCase {
    const char* name;
    int (*openReplacement)(const std::string& folder);
    const char* report;
};

void PrintTo(const BrokenCase& broken, std::ostream* out) { *out << broken.name; }

class FileUnreadableWhileSummed : public ::testing::TestWithParam<BrokenCase> {};

// Once the bytes read ahead are used up, the next read of the OS fails, and the run ends there with
// the read report for that failure, as it would have at the first read.
TEST_P(FileUnreadableWhileSummed, EndsWithTheReadReport) {
    const BrokenCase& broken = GetParam();
    TempFolder folder;
    WriteFileBytes(folder / "file", Pattern(2 * kBlockBytes + 100));
    const std::string path = folder / "file";
    const int replacement = broken.openReplacement(folder.path());
    ASSERT_GE(replacement, 0);
    const ChildRun run = RunInChild([&] {
        static char program[] = "authen";
        char* argv[] = {program, nullptr};
        StartProgram(1, argv);
        Change how;
        how.afterRead = 1;
        how.replacementFd = replacement;
        SumChanging(path, how);
    });
    ::close(replacement);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, broken.report);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FileUnreadableWhileSummed,
    ::testing::Values(
        BrokenCase{"ReadsAFolder", [](const std::string& folder) { return ::open(folder.c_str(), O_RDONLY); },
                   "DosReadFile error : access denied\r\n"},
        BrokenCase{"ReadsAWriteOnlyDescriptor",
                   [](const std::string& folder) { return ::open((folder + "/file").c_str(), O_WRONLY); },
                   "DosReadFile error : Invalid handle.\r\n"}),
    [](const ::testing::TestParamInfo<BrokenCase>& param) { return std::string(param.param.name); });

}  // namespace
