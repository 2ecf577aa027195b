// The host DOS layer answered directly: lookup, error codes, reads exactly as DOS does them, writes,
// delete, and the data segment's addressing.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/data_segment.h"
#include "platform/host/data_segment.h"
#include "platform/host/handle_table.h"
#include "platform/host/interrupt.h"
#include "tests/child_run.h"
#include "tests/host_call.h"
#include "tests/private_mounts.h"

namespace {

// Sixteen bits wide because byte counts travel in CX. Each read or write in these tests must stay
// within this size, since the buffer is filled or emptied from its start; the largest count asked
// for with success expected is 4095.
constexpr std::uint16_t kBufferBytes = 4096;
// Calls name their data by segment and 16-bit offset, so whatever they read or fill has to be
// placed in the data segment by this macro. A local variable or an ordinary static has no offset
// there, which the death test at the end shows.
AUTHEN_MODULE_DATA char dosName[256];
AUTHEN_MODULE_DATA unsigned char dosBuffer[kBufferBytes];
// Room for a name of PATH_MAX characters and its 00h, which is the refused length in the
// longest-name test and far more than dosName holds.
AUTHEN_MODULE_DATA char longName[PATH_MAX + 1];

// Carry decides how ax is read: clear means a result such as a handle or count, set means a DOS
// error code. The full registers are kept for answers that need more than ax, such as the seek's
// position in DX:AX.
struct Reply {
    bool carry;
    std::uint16_t ax;
    DosRegisters registers;
};

Reply ReplyOf(const DosRegisters& out) { return {CarrySet(out), static_cast<std::uint16_t>(out.ax), out}; }

// The defaults suit calls that take only a name: bx carries a handle, cx a count or, for a create,
// the file attributes. The interrupt number varies only to show that another interrupt is refused.
Reply HostReply(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0, const void* data = nullptr,
                std::uint8_t number = kDosInterrupt) {
    return ReplyOf(HostCallWith(data, ax, bx, cx, number));
}

// Counts by probing the table's slots from the first file handle on, so the standard device
// handles below it are left out and a test that closed its files gets 0.
int OpenHostHandles() {
    int open = 0;
    for (std::uint16_t handle = kFirstFileHandle; handle < kHandleSlots; ++handle) {
        open += FindHandle(handle) != nullptr ? 1 : 0;
    }
    return open;
}

// There is one name buffer, so each call overwrites the previous name and a returned pointer is
// good only until the next one. Names may have at most 255 characters, leaving a byte for the 00h.
const char* Name(const std::string& name) {
    std::strcpy(dosName, name.c_str());
    return dosName;
}

// The access mode goes into AL below function 3Dh: 0 reads, 1 writes and 2 does both, so mode 2
// gives 3D02h.
Reply Open(const std::string& name, std::uint8_t access = 0) {
    return HostReply(static_cast<std::uint16_t>(0x3D00 + access), 0, 0, Name(name));
}

// EXPECT rather than ASSERT, because a fatal assertion can only return from a function without a
// value. After a failed open the returned number is the error code, not a handle.
std::uint16_t OpenOk(const std::string& name, std::uint8_t access = 0) {
    const Reply reply = Open(name, access);
    EXPECT_FALSE(reply.carry) << name << " code " << reply.ax;
    return reply.ax;
}

Reply Read(std::uint16_t handle, std::uint16_t count) { return HostReply(0x3F00, handle, count, dosBuffer); }

// The signed distance is split over CX:DX, high half first. A distance of 70000 (11170h) travels
// as CX = 1 and DX = 1170h, and -1 as FFFFh in both. DX holds a number here, so the helper that
// passes a data address is not used.
Reply Seek(std::uint16_t handle, std::uint8_t origin, std::int32_t distance) {
    const auto bits = static_cast<std::uint32_t>(distance);
    return ReplyOf(HostCall(static_cast<std::uint16_t>(0x4200 + origin), handle,
                            static_cast<std::uint16_t>(bits >> 16),
                            static_cast<std::uint16_t>(bits & 0xFFFF)));
}

void Close(std::uint16_t handle) { EXPECT_FALSE(HostReply(0x3E00, handle).carry); }

// Goes to the file system directly, so the layer is tested against files it did not make. The
// temporary stream closes at the end of the statement, which puts the bytes in the file before the
// next call looks for them.
void WriteHostFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened also comes back as an empty string, so an expected "" does not by
// itself prove that the file exists.
std::string HostFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads from the handle's current position, not from the start, and overwrites dosBuffer on the
// way.
std::string ReadAll(std::uint16_t handle) {
    std::string bytes;
    for (;;) {
        const Reply reply = Read(handle, 1000);
        EXPECT_FALSE(reply.carry);
        // The end of a file is a successful read of 0 bytes, not an error. Stopping on carry as
        // well keeps a failing handle from looping for ever and its error code from being taken as
        // a length.
        if (reply.carry || reply.ax == 0) {
            return bytes;
        }
        bytes.append(reinterpret_cast<const char*>(dosBuffer), reply.ax);
    }
}

// Each test runs in a fresh folder and must leave no handle open.
class HostDosLayer : public ::testing::Test {
protected:
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the final name over the
        // X characters.
        char pattern[] = "/tmp/authen-layer-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // The old folder is noted before the change, so that TearDown can return to it. The tests
        // use relative names, which resolve in the new folder.
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
    }
    void TearDown() override {
        // The count comes before the clean-up, which would hide a leak. Closing everything
        // afterwards keeps one test's leak from shifting the handle numbers that later tests
        // expect, such as 5 for the first open.
        EXPECT_EQ(OpenHostHandles(), 0) << "a handle was left open";
        CloseAllHostHandles();
        // The process leaves the folder before it is removed, so the next test does not start in a
        // directory that no longer exists.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }

private:
    std::filesystem::path folder_;
    std::filesystem::path previous_;
};

TEST_F(HostDosLayer, NamesIgnoreCaseAnExactMatchComesFirstAndOnlySlashSeparates) {
    WriteHostFile("Mixed.Dat", "mixed");
    // These two names need a file system that tells case apart. Asked for as "Twin" both match,
    // and TWIN wins because 'T' (54h) sorts below 't' (74h).
    WriteHostFile("twin", "lower");
    WriteHostFile("TWIN", "upper");
    std::filesystem::create_directory("sub");
    WriteHostFile("sub/Inner.txt", "inner");
    WriteHostFile("sub\\inner.txt", "a backslash in the name");  // a name of this folder
    const struct {
        const char* asked;
        const char* content;
    } cases[] = {
        {"MIXED.DAT", "mixed"},     {"mixed.dat", "mixed"},
        {"twin", "lower"},          {"TWIN", "upper"},
        {"Twin", "upper"},  // no exact match: the smallest in byte order
        {"sub/INNER.TXT", "inner"}, {"SUB\\inner.TXT", "a backslash in the name"},
    };
    for (const auto& c : cases) {
        const std::uint16_t handle = OpenOk(c.asked);
        EXPECT_EQ(ReadAll(handle), c.content) << c.asked;
        Close(handle);
    }
}

// The longest name the host takes (PATH_MAX bytes with its 00h) reaches its file; a name one byte
// longer has no path.
TEST_F(HostDosLayer, TheLongestHostNameOpensItsFileOneByteMoreHasNoPath) {
    WriteHostFile("target", "reached");
    for (const std::size_t length : {std::size_t{PATH_MAX} - 1, std::size_t{PATH_MAX}}) {
        // Builds "./////target" at the exact length: six characters are the file name, the rest a
        // dot and slashes. Repeated slashes count as one, so the path still means ./target. With a
        // PATH_MAX of 4096 the lengths are 4095, which fits with its 00h, and 4096, which does
        // not.
        std::string name(length - 6, '/');
        name.front() = '.';
        name += "target";
        std::memcpy(longName, name.c_str(), name.size() + 1);
        const Reply reply = HostReply(0x3D00, 0, 0, longName);
        if (length < PATH_MAX) {
            ASSERT_FALSE(reply.carry) << "code " << reply.ax;
            EXPECT_EQ(ReadAll(reply.ax), "reached");
            Close(reply.ax);
        } else {
            EXPECT_TRUE(reply.carry);
            EXPECT_EQ(reply.ax, 3);
        }
    }
}

TEST_F(HostDosLayer, RefusalsGiveDosErrorCodes) {
    WriteHostFile("file", "x");
    std::filesystem::create_directory("folder");
    // Nobody holds the other end of this FIFO, so a plain blocking open of it would wait for ever
    // and hang the test.
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    // "file" is a regular file, so the link's target asks for a name below something that is not a
    // folder. That counts as a missing path (3), not a missing file (2).
    ASSERT_EQ(symlink("file/x", "through-file"), 0);
    // The calls run while this table is being built, in the order written, and each finishes
    // before the next name replaces it in dosName. The loop below only compares stored replies.
    // Handle 7 is free for the bad close because none of the opens before it succeeds.
    const struct {
        const char* what;
        Reply reply;
        std::uint16_t code;
    } cases[] = {
        {"missing file", Open("absent"), 2},
        {"missing folder", Open("nowhere/file"), 3},
        {"link to a name below a file", Open("through-file"), 3},
        {"folder opened as a file", Open("folder"), 5},
        {"folder opened for writing", Open("FOLDER", 1), 5},
        {"FIFO, which must not block", Open("pipe"), 5},
        {"FIFO for writing, no reader", Open("pipe", 1), 5},
        {"access mode 3", Open("file", 3), 12},
        {"close of a handle never opened", HostReply(0x3E00, 7), 6},
        {"read of a standard device handle", HostReply(0x3F00, 4, 1, dosBuffer), 6},
        {"read of a handle past the table", HostReply(0x3F00, 300, 1, dosBuffer), 6},
        {"seek of a bad handle", Seek(9, 0, 0), 6},
        {"unknown function", HostReply(0x9900), 1},
        {"another interrupt", HostReply(0x3D00, 0, 0, Name("file"), 0x10), 1},
        {"delete of a missing file", HostReply(0x4100, 0, 0, Name("absent")), 2},
        {"delete in a missing folder", HostReply(0x4100, 0, 0, Name("nowhere/x")), 3},
        {"delete of a folder", HostReply(0x4100, 0, 0, Name("folder")), 5},
        {"create in a missing folder", HostReply(0x3C00, 0, 0, Name("nowhere/x")), 3},
        {"create over a folder", HostReply(0x3C00, 0, 0, Name("folder")), 0x50},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.reply.carry) << c.what;
        EXPECT_EQ(c.reply.ax, c.code) << c.what;
    }
}

TEST_F(HostDosLayer, AddressesOutsideTheDataSegmentAreRefusedNotFollowed) {
    DosRegisters in{};
    in.ax = 0x3D00;
    // The registers are filled by hand here because the helpers offer no way to choose DS. Any
    // segment other than the data segment's own must be refused before the name is looked at.
    in.ds = static_cast<std::int16_t>(DataSegment() + 1);
    DosRegisters out{};
    HostDosServices(0x21, in, out);
    EXPECT_TRUE(CarrySet(out));
    EXPECT_EQ(out.ax, 1);

    WriteHostFile("file", "abc");
    const std::uint16_t handle = OpenOk("file");
    in = DosRegisters{};
    in.ax = 0x3F00;
    in.bx = static_cast<std::int16_t>(handle);
    in.cx = -1;  // 65535 bytes from the buffer on cannot fit the segment
    in.ds = static_cast<std::int16_t>(DataSegment());
    in.dx = static_cast<std::int16_t>(DataOffset(dosBuffer));
    HostDosServices(0x21, in, out);
    EXPECT_TRUE(CarrySet(out));
    Close(handle);
}

TEST_F(HostDosLayer, TheTableHoldsFifteenFilesThenAnswersNoHandles) {
    WriteHostFile("file", "x");
    std::vector<std::uint16_t> handles;
    // The table has 20 handles and the first five belong to the standard devices, which leaves 5
    // to 19 for files.
    for (int i = 0; i < 15; ++i) {
        handles.push_back(OpenOk("file"));
    }
    EXPECT_EQ(handles.front(), 5);
    EXPECT_EQ(handles.back(), 19);
    const Reply full = Open("file");
    EXPECT_TRUE(full.carry);
    EXPECT_EQ(full.ax, 4);
    // Frees handle 8 in the middle of a full table, so the next open can only succeed by finding
    // that gap.
    Close(handles[3]);
    EXPECT_EQ(OpenOk("file"), handles[3]) << "the lowest free handle is reused";
    EXPECT_EQ(OpenHostHandles(), 15);
    CloseAllHostHandles();
}

TEST_F(HostDosLayer, ShortReadWritesOnlyTheBytesRead) {
    WriteHostFile("five", "ABCDE");
    const std::uint16_t handle = OpenOk("five");
    // The marker value shows any byte the layer touches beyond the five it reports, although 1024
    // were asked for. The check below runs to the end of the buffer, so spill past the requested
    // count shows as well.
    std::memset(dosBuffer, 0xEE, sizeof(dosBuffer));
    Reply reply = Read(handle, 1024);
    ASSERT_FALSE(reply.carry);
    EXPECT_EQ(reply.ax, 5);
    EXPECT_EQ(std::memcmp(dosBuffer, "ABCDE", 5), 0);
    for (std::size_t i = 5; i < sizeof(dosBuffer); ++i) {
        ASSERT_EQ(dosBuffer[i], 0xEE) << "byte " << i;
    }
    reply = Read(handle, 1024);
    EXPECT_FALSE(reply.carry);
    EXPECT_EQ(reply.ax, 0);
    // The read at the end of the file must leave the buffer as the first read left it.
    EXPECT_EQ(dosBuffer[0], 'A');
    Close(handle);
}

// Reads, seeks and writes on two handles of one file, checked against a plain model of the file.
TEST_F(HostDosLayer, ReadAheadIsInvisibleAcrossSeeksAndWrites) {
    // Larger than 64 KiB so that positions need the high word, and 3 bytes over a round size so
    // that the last block is a partial one.
    std::string model(700 * 1024 + 3, '\0');
    for (std::size_t i = 0; i < model.size(); ++i) {
        // A period of 251 does not line up with power-of-two blocks: bytes 512 apart differ by 10
        // in the pattern, so data from a wrong block does not pass for the right one.
        model[i] = static_cast<char>(i % 251);
    }
    WriteHostFile("big", model);
    const std::uint16_t reader = OpenOk("big");
    const std::uint16_t writer = OpenOk("BIG", 2);
    // Each handle has its own file pointer; moving one must not move the other, though both share
    // the file's content.
    std::uint32_t position[2] = {0, 0};
    // The fixed seed gives the same sequence on every run, so a step number in a failure message
    // can be reached again.
    std::mt19937 random(251);
    for (int step = 0; step < 3000; ++step) {
        const int which = static_cast<int>(random() % 2);
        const std::uint16_t handle = which == 0 ? reader : writer;
        std::uint32_t& at = position[which];
        // Of the six draws one seeks, one writes and four read. A write drawn for the read-only
        // handle does nothing.
        switch (random() % 6) {
        case 0: {  // seek from the start, the current position or the end
            const auto origin = static_cast<std::uint8_t>(random() % 3);
            // Distances run from -100000 to 199999, so seeks go backwards and also past the end of
            // the file.
            const std::int32_t distance = static_cast<std::int32_t>(random() % 300000) - 100000;
            const std::int64_t base = origin == 0 ? 0 : origin == 1 ? at : model.size();
            const std::int64_t target = base + distance;
            // A target before the start of the file is not tried; the model has no position for
            // it.
            if (target < 0) {
                break;
            }
            const Reply reply = Seek(handle, origin, distance);
            ASSERT_FALSE(reply.carry);
            at = static_cast<std::uint32_t>(target);
            // The new position comes back in DX:AX. The original end, 716803 (AF003h), would be DX
            // = 10 and AX = F003h.
            ASSERT_EQ(static_cast<std::uint16_t>(reply.registers.dx), at >> 16);
            ASSERT_EQ(reply.ax, at & 0xFFFF);
            break;
        }
        case 1: {  // a small write through the read-write handle
            if (which != 1) {
                break;
            }
            const auto count = static_cast<std::uint16_t>(1 + random() % 64);
            for (std::uint16_t i = 0; i < count; ++i) {
                dosBuffer[i] = static_cast<unsigned char>(random());
            }
            // Bytes written here must show up in the next read of either handle, even where the
            // reader had already read ahead over them.
            const Reply reply = HostReply(0x4000, handle, count, dosBuffer);
            ASSERT_FALSE(reply.carry);
            ASSERT_EQ(reply.ax, count);
            // After a seek past the end, a write leaves a gap that reads as zeros, so the model
            // grows with zero bytes before the new ones go in.
            if (model.size() < at + count) {
                model.resize(at + count, '\0');
            }
            model.replace(at, count, reinterpret_cast<const char*>(dosBuffer), count);
            at += count;
            break;
        }
        default: {
            // Counts run from 0 to 4095, so an occasional read of nothing is covered too.
            const auto count = static_cast<std::uint16_t>(random() % kBufferBytes);
            std::memset(dosBuffer, 0x5A, sizeof(dosBuffer));
            const Reply reply = Read(handle, count);
            ASSERT_FALSE(reply.carry);
            // At or past the end 0 bytes are expected, otherwise the smaller of the count and what
            // is left: 1000 asked for 300 bytes before the end gives 300.
            const std::size_t expected =
                at >= model.size() ? 0 : std::min<std::size_t>(count, model.size() - at);
            ASSERT_EQ(reply.ax, expected) << "step " << step;
            ASSERT_EQ(std::memcmp(dosBuffer, model.data() + at, expected), 0) << "step " << step;
            at += reply.ax;
            break;
        }
        }
    }
    Close(reader);
    Close(writer);
    // The file on disk is compared as a whole once both handles are closed, which also covers
    // writes that no later read happened to visit.
    EXPECT_EQ(HostFileBytes("big"), model);
}

// The read-ahead keeps one block, for the handle that read last: two files read in turn each give
// their own bytes, however the pieces fall.
TEST_F(HostDosLayer, ReadAheadGivesEachHandleItsOwnFile) {
    std::string first(5000, '\0');
    std::string second(3001, '\0');
    for (std::size_t i = 0; i < first.size(); ++i) first[i] = static_cast<char>(i % 251);
    for (std::size_t i = 0; i < second.size(); ++i) second[i] = static_cast<char>(250 - i % 241);
    WriteHostFile("first", first);
    WriteHostFile("second", second);
    const std::uint16_t handles[2] = {OpenOk("first"), OpenOk("second")};
    std::string got[2];
    // Six reads of 1000 for each file. The first gives five full pieces and then 0 bytes; the
    // second gives three full pieces, a single byte and then two empty reads. So one file ends
    // while the other is still being read.
    for (int step = 0; step < 12; ++step) {
        const int which = step % 2;
        const Reply reply = Read(handles[which], 1000);
        ASSERT_FALSE(reply.carry);
        got[which].append(reinterpret_cast<const char*>(dosBuffer), reply.ax);
    }
    EXPECT_EQ(got[0], first);
    EXPECT_EQ(got[1], second);
    Close(handles[0]);
    Close(handles[1]);
}

TEST_F(HostDosLayer, WriteOfZeroBytesCutsTheFileAtItsPointer) {
    WriteHostFile("cut", std::string(100, 'c'));
    std::uint16_t handle = OpenOk("CUT", 2);
    // With the pointer at 40 of 100 bytes, the zero-byte write makes 40 the new length: bytes 0 to
    // 39 stay and the rest go.
    ASSERT_FALSE(Seek(handle, 0, 40).carry);
    Reply reply = HostReply(0x4000, handle, 0, dosBuffer);
    EXPECT_FALSE(reply.carry);
    EXPECT_EQ(reply.ax, 0);
    EXPECT_EQ(std::filesystem::file_size("cut"), 40u);
    Close(handle);

    // As the result file is replaced: open for writing, cut at the start, write.
    handle = OpenOk("cut", 1);
    // A newly opened handle stands at 0, so the same zero-byte write empties the file.
    ASSERT_FALSE(HostReply(0x4000, handle, 0, dosBuffer).carry);
    std::memcpy(dosBuffer, "-1\r\n", 4);
    ASSERT_EQ(HostReply(0x4000, handle, 4, dosBuffer).ax, 4);
    // Only 4 bytes are asked for, so a 5 in ax cannot be a count and must be the error code
    // "access denied".
    EXPECT_EQ(Read(handle, 4).ax, 5) << "a write-only handle refuses reads";
    Close(handle);
    EXPECT_EQ(HostFileBytes("cut"), "-1\r\n");
}

// Writes `bytes` through the read-write `handle`, reads them back from the start, and closes it.
void WriteReadBackAndClose(std::uint16_t handle, const std::string& bytes) {
    std::memcpy(dosBuffer, bytes.data(), bytes.size());
    EXPECT_EQ(HostReply(0x4000, handle, static_cast<std::uint16_t>(bytes.size()), dosBuffer).ax,
              bytes.size());
    EXPECT_FALSE(Seek(handle, 0, 0).carry);
    EXPECT_EQ(ReadAll(handle), bytes);
    Close(handle);
}

// The program creates only after an open found no file; a file of the name made in between (another
// run's, in any case) is opened and replaced as the open would have, in its own spelling; a folder
// there is refused.
TEST_F(HostDosLayer, CreateOverAFileMadeInBetweenReplacesItAndGivesAReadWriteHandle) {
    WriteHostFile("Result.Txt", "old content");
    const Reply taken = HostReply(0x3C00, 0, 0, Name("RESULT.TXT"));
    ASSERT_FALSE(taken.carry) << "code " << taken.ax;
    // The old content is already gone when the create answers, before anything is written through
    // the handle.
    EXPECT_EQ(HostFileBytes("Result.Txt"), "");
    WriteReadBackAndClose(taken.ax, "-1");
    EXPECT_EQ(HostFileBytes("Result.Txt"), "-1");
    // The existing spelling is kept, so no second file may appear under the name as it was asked
    // for.
    EXPECT_FALSE(std::filesystem::exists("RESULT.TXT"));

    const Reply created = HostReply(0x3C00, 0, 0, Name("NEW.TXT"));
    ASSERT_FALSE(created.carry);
    WriteReadBackAndClose(created.ax, "new");
    EXPECT_EQ(HostFileBytes("NEW.TXT"), "new");
}

// A link in a file's place is read through, but never written through: not to a file, and not to a
// missing name, which would make a file wherever the link points.
TEST_F(HostDosLayer, WritesNeverGoThroughALinkReadsDo) {
    // The links get absolute targets, so they point to the same place whatever folder is current.
    const std::string elsewhere = std::filesystem::current_path().string() + "/elsewhere";
    std::filesystem::create_directory(elsewhere);
    WriteHostFile(elsewhere + "/target", "kept");
    ASSERT_EQ(symlink((elsewhere + "/target").c_str(), "to-file"), 0);
    ASSERT_EQ(symlink((elsewhere + "/missing").c_str(), "to-nothing"), 0);
    const struct {
        const char* what;
        std::uint16_t ax;
        const char* name;
        std::uint16_t code;
    } writes[] = {
        {"open for writing, link to a file", 0x3D01, "to-file", 5},
        {"open for reading and writing, link to a file", 0x3D02, "TO-FILE", 5},
        {"create, link to a file", 0x3C00, "to-file", 0x50},
        {"open for writing, link to a missing name", 0x3D01, "to-nothing", 5},
        {"create, link to a missing name", 0x3C00, "to-nothing", 0x50},
    };
    for (const auto& w : writes) {
        // A refused open of the dangling link answers 5 and not 2: the link itself occupies the
        // name, so the file does not count as missing.
        const Reply reply = HostReply(w.ax, 0, 0, Name(w.name));
        EXPECT_TRUE(reply.carry) << w.what;
        EXPECT_EQ(reply.ax, w.code) << w.what;
    }
    EXPECT_EQ(HostFileBytes(elsewhere + "/target"), "kept");
    EXPECT_FALSE(std::filesystem::exists(elsewhere + "/missing"));
    const std::uint16_t reader = OpenOk("to-file");
    EXPECT_EQ(ReadAll(reader), "kept");
    Close(reader);
}

// Every access that writes a file, with the codes a file that must not be written answers: "access
// denied" for the opens, "file exists" for the create, which would make the file afresh.
const struct WriteAccess {
    const char* what;
    std::uint16_t ax;
    std::uint16_t code;
} kWriteAccesses[] = {{"open for writing", 0x3D01, 5},
                      {"open for reading and writing", 0x3D02, 5},
                      {"create over it", 0x3C00, 0x50}};

// A file that is not the run's own is read, but never written or cut: a second name of a file (a hard
// link another user may have made to a file elsewhere), or a file another user owns.
TEST_F(HostDosLayer, WritesGoOnlyIntoAFileOfTheRunsOwnWithNoOtherName) {
    WriteHostFile("target", "kept");
    // Both names now stand for one file with a link count of 2, so a write through either would
    // change the other.
    ASSERT_EQ(link("target", "second-name"), 0);
    std::vector<const char*> names = {"second-name"};
    // Only root may give a file to another user, so this half of the test depends on who runs it.
    if (geteuid() == 0) {
        WriteHostFile("foreign", "kept");
        ASSERT_EQ(chown("foreign", 65534, 65534), 0);
        // Write permission for everybody means a refusal here can only come from the ownership,
        // not from the permission bits.
        ASSERT_EQ(chmod("foreign", 0666), 0);
        names.push_back("foreign");
    } else {
        std::printf("another user's file left out: it needs the tests to run as root\n");
    }
    for (const char* name : names) {
        for (const WriteAccess& w : kWriteAccesses) {
            const Reply reply = HostReply(w.ax, 0, 0, Name(name));
            EXPECT_TRUE(reply.carry) << name << ", " << w.what;
            EXPECT_EQ(reply.ax, w.code) << name << ", " << w.what;
            // Checked after every attempt, because a file could be cut by the very call that then
            // answers with an error.
            EXPECT_EQ(HostFileBytes(name), "kept") << name << ", " << w.what;
        }
        const std::uint16_t reader = OpenOk(name);
        EXPECT_EQ(ReadAll(reader), "kept");
        Close(reader);
    }
    // Once the other name is gone, the file is the run's own again.
    ASSERT_EQ(unlink("target"), 0);
    Close(OpenOk("second-name", 1));
}

TEST_F(HostDosLayer, DeleteRemovesTheFileUnlessItIsReadOnly) {
    WriteHostFile("Gone.Txt", "x");
    WriteHostFile("kept", "x");
    // On the host, deleting a file depends on the permissions of its folder and not on its own, so
    // a plain unlink would succeed here. The refusal has to come from the layer.
    ASSERT_EQ(chmod("kept", 0444), 0);
    EXPECT_FALSE(HostReply(0x4100, 0, 0, Name("gone.txt")).carry);
    EXPECT_FALSE(std::filesystem::exists("Gone.Txt"));
    const Reply refused = HostReply(0x4100, 0, 0, Name("kept"));
    EXPECT_TRUE(refused.carry);
    EXPECT_EQ(refused.ax, 5);
    EXPECT_TRUE(std::filesystem::exists("kept"));
}

// Root may write a file without write permission; DOS may not write a read-only file, whoever runs.
TEST_F(HostDosLayer, AReadOnlyFileRefusesEveryWriteAccessAndKeepsItsContent) {
    WriteHostFile("kept", "old");
    ASSERT_EQ(chmod("kept", 0444), 0);
    for (const WriteAccess& w : kWriteAccesses) {
        const Reply reply = HostReply(w.ax, 0, 0, Name("KEPT"));
        EXPECT_TRUE(reply.carry) << w.what;
        EXPECT_EQ(reply.ax, w.code) << w.what;
        EXPECT_EQ(HostFileBytes("kept"), "old") << w.what;
    }
    const std::uint16_t reader = OpenOk("kept");
    EXPECT_EQ(ReadAll(reader), "old");
    Close(reader);

    // A file that the create itself makes read-only still takes the writes of its handle.
    const Reply created = HostReply(0x3C00, 0, 1, Name("made"));
    ASSERT_FALSE(created.carry);
    // The create above passes attribute 1, read-only, in CX. The attribute governs later opens,
    // not the handle the create returns.
    std::memcpy(dosBuffer, "new", 3);
    EXPECT_EQ(HostReply(0x4000, created.ax, 3, dosBuffer).ax, 3);
    Close(created.ax);
    EXPECT_EQ(HostFileBytes("made"), "new");
    // A new open for writing is refused, which shows that the attribute did reach the file.
    EXPECT_EQ(Open("made", 1).ax, 5);
}

// A create makes a new entry: a folder with no room for one answers as MS-DOS does for a full
// directory, and a folder that is gone has no path.
TEST_F(HostDosLayer, ACreateThatCannotMakeItsEntryAnswersByWhy) {
    const std::string folder = std::filesystem::current_path().string() + "/small";
    // The folder is removed while it is the current directory.
    std::filesystem::create_directory(folder);
    // The process stays in a directory that then has no entry of its own. A lookup there finds no
    // file (2), while a create has no folder to put one in (3).
    std::filesystem::current_path(folder);
    std::filesystem::remove(folder);
    const Reply open = Open("314.159", 1);
    const Reply create = HostReply(0x3C00, 0, 0, Name("314.159"));
    // Steps back up so that the current directory exists again; the path in folder is absolute and
    // can be used to make the folder afresh.
    std::filesystem::current_path("..");
    EXPECT_EQ(open.ax, 2);
    EXPECT_TRUE(create.carry);
    EXPECT_EQ(create.ax, 3);

    std::filesystem::create_directory(folder);
    // The change of directory and the mount are made in a child, so the test process keeps its own
    // folder.
    const ChildRun full = RunInChild([&folder] {
        if (!MountSmallFolder(folder, 1) || chdir(folder.c_str()) != 0) {
            // An exit code of its own lets the parent tell "could not set this up" from a wrong
            // answer, and skip the test instead of failing it.
            _exit(77);
        }
        const Reply first = HostReply(0x3C00, 0, 0, Name("first"));
        // Closing the first file gives its handle back but leaves its entry in the folder, which
        // is what must make the second create fail.
        HostReply(0x3E00, first.ax);
        const Reply second = HostReply(0x3C00, 0, 0, Name("second"));
        std::printf("%d %d %u", first.carry, second.carry, second.ax);
        // _exit does not flush the standard streams, so without this the parent could receive an
        // empty output.
        std::fflush(stdout);
        _exit(0);
    });
    if (full.exitCode == 77) {
        GTEST_SKIP() << "no mount namespace to be had here for a folder that fills up";
    }
    EXPECT_EQ(full.output, "0 1 5");
}

TEST_F(HostDosLayer, AWriteTheDiskCannotHoldIsAShortCountNotAnError) {
    WriteHostFile("small", "");
    const ChildRun run = RunInChild([] {
        // No file may grow beyond 10 bytes, which stands in for a full disk. The limit holds for
        // the whole process and, with the hard limit lowered too, cannot be raised again without
        // privilege, hence the child.
        const rlimit limit{10, 10};
        // The default action of this signal ends the process at the first write over the limit.
        // Ignored, the write fails with an error that the layer can turn into a count.
        signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::uint16_t handle = OpenOk("small", 1);
        // Of 64 bytes 10 fit, so ax is 10. The next write finds no room at all and answers 0,
        // still with carry clear.
        const Reply first = HostReply(0x4000, handle, 64, dosBuffer);
        const Reply second = HostReply(0x4000, handle, 64, dosBuffer);
        std::printf("%d %u %d %u", first.carry, first.ax, second.carry, second.ax);
        std::fflush(stdout);
        _exit(0);
    });
    EXPECT_EQ(run.output, "0 10 0 0");
    EXPECT_EQ(std::filesystem::file_size("small"), 10u);
}

TEST_F(HostDosLayer, AnswersKeepTheRegistersDosDoesNotReturn) {
    WriteHostFile("file", "x");
    DosRegisters in{};
    in.ax = 0x3D00;
    // Each register gets a value of its own, so one that is lost, cleared or swapped with another
    // shows in the comparison.
    in.bx = 0x1111;
    in.cx = 0x2222;
    in.bp = 0x3333;
    in.si = 0x4444;
    in.di = 0x5555;
    in.es = 0x6666;
    // Carry goes in set, so the answer has to clear it actively. The other flag, 0040h, must come
    // through unchanged.
    in.flags = static_cast<std::int16_t>(0x0040 | kCarryFlag);
    in.ds = static_cast<std::int16_t>(DataSegment());
    in.dx = static_cast<std::int16_t>(DataOffset(Name("file")));
    DosRegisters out{};
    HostDosServices(0x21, in, out);
    DosRegisters expected = in;
    // With no other file open, the first free handle is 5.
    expected.ax = 5;
    expected.flags = 0x0042;  // carry cleared; bit 1 reads 1 as on the processor
    // The whole structure is compared at once, so DS and DX, which carried the name's address,
    // must come back unchanged as well.
    EXPECT_EQ(std::memcmp(&out, &expected, sizeof(out)), 0);
    Close(5);
}

TEST(HostDataSegment, OffsetsAndAddressesAreEachOthersInverse) {
    // An offset into the middle of the buffer, so a conversion that returned the start of the
    // object would fail.
    void* const address = HostDataSpan(DataSegment(), DataOffset(dosBuffer + 17), 1);
    EXPECT_EQ(address, dosBuffer + 17);
    // Flipping one bit gives a segment that is certain to differ from the real one, whatever its
    // value.
    EXPECT_EQ(HostDataSpan(static_cast<std::uint16_t>(DataSegment() ^ 1), DataOffset(dosBuffer), 1), nullptr);
    // The section ends somewhere below 64 KiB: the last offset resolves or nothing past it does.
    std::uint32_t end = DataOffset(dosBuffer);
    // The counter has 32 bits so that it can reach 10000h; a 16-bit one would wrap to 0 after
    // FFFFh and never end if the segment were full.
    while (end <= 0xFFFF && HostDataSpan(DataSegment(), static_cast<std::uint16_t>(end), 1) != nullptr) {
        ++end;
    }
    EXPECT_LE(end, 0x10000u);
    EXPECT_GE(end, DataOffset(dosBuffer) + sizeof(dosBuffer));
    // If the segment fills all 64 KiB, no 16-bit offset lies past its end and there is nothing to
    // ask for.
    if (end <= 0xFFFF) {
        EXPECT_EQ(HostDataSpan(DataSegment(), static_cast<std::uint16_t>(end), 1), nullptr);
    }
}

TEST(HostDataSegmentDeathTest, AnAddressOutsideTheSegmentIsAProgrammingError) {
    // Without the module data macro this variable lies outside the segment, so it has no offset to
    // give. The death test runs the call in a child process and matches the message it leaves on
    // stderr.
    static int notInTheSegment;
    EXPECT_DEATH(DataOffset(&notInTheSegment), "outside the data segment");
}

}  // namespace
