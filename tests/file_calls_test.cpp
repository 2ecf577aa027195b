// CallInterrupt and the four DOS file calls over the scripted handler: the registers each call sends,
// the fields that keep an earlier call's values, every failure report byte for byte, and the ends.
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "check/word_sum.h"
#include "dosfile/call_interrupt.h"
#include "dosfile/file_calls.h"
#include "platform/console.h"
#include "platform/data_segment.h"
#include "platform/host/program_start.h"
#include "platform/program_end.h"
#include "tests/child_run.h"
#include "tests/release_texts.h"
#include "tests/scripted_dos.h"

namespace {

AUTHEN_MODULE_DATA char fileName[16];

const char* Name(const char* text) {
    std::size_t i = 0;
    for (; text[i] != '\0'; ++i) {
        fileName[i] = text[i];
    }
    fileName[i] = '\0';
    return fileName;
}

std::uint16_t U(std::int16_t value) { return static_cast<std::uint16_t>(value); }

void StartRedirected() {
    static char program[] = "authen";
    char* argv[] = {program, nullptr};
    StartProgram(1, argv);
}

// The records start all zero, as at program start.
class FileCalls : public ::testing::Test {
protected:
    void SetUp() override {
        RequestRegisters = {};
        ResultRegisters = {};
    }
    ScriptedDos dos_;
};

// Any high byte refuses: 100h (only bit 8), 121h (its low byte a DOS call), FFFFh (already -1).
TEST_F(FileCalls, CallInterruptRefusesANumberAbove255AndLeavesEverythingAlone) {
    for (const std::uint16_t pattern : {0x100, 0x121, 0xFFFF}) {
        SCOPED_TRACE(testing::Message() << "number " << std::hex << pattern);
        auto number = static_cast<std::int16_t>(pattern);
        DosRegisters request{};
        request.ax = 0x3E00;
        DosRegisters result{};
        result.bx = 1234;
        CallInterrupt(number, request, result);
        EXPECT_EQ(number, -1);
        EXPECT_TRUE(dos_.Calls().empty());
        EXPECT_EQ(result.bx, 1234);
        EXPECT_EQ(result.ax, 0);
    }
}

TEST_F(FileCalls, CallInterruptMasksTheFlagsKeepsTheDataSegmentForFfffAndStoresAllTenFields) {
    dos_.Answer({false, 0x55, {}});
    std::int16_t number = 0x21;
    const DosRegisters request{0x1111,
                               0x2222,
                               0x3333,
                               0x4444,
                               0x5555,
                               0x6666,
                               0x7777,
                               static_cast<std::int16_t>(0xFFFF),
                               static_cast<std::int16_t>(0xFFFF),
                               static_cast<std::int16_t>(0xFFFF)};
    DosRegisters result{};
    CallInterrupt(number, request, result);
    ASSERT_EQ(dos_.Calls().size(), 1u);
    const ScriptedCall& call = dos_.Calls()[0];
    EXPECT_EQ(call.number, 0x21);
    EXPECT_EQ(U(call.in.flags), 0x0FD5);
    EXPECT_EQ(U(call.in.ds), DataSegment());
    EXPECT_EQ(U(call.in.es), DataSegment());
    EXPECT_EQ(call.in.bp, 0x5555);
    EXPECT_EQ(call.in.di, 0x7777);
    // The answer comes back whole: AX from the script, every other register as the handler left it.
    EXPECT_EQ(result.ax, 0x55);
    EXPECT_EQ(result.bx, 0x2222);
    EXPECT_EQ(result.cx, 0x3333);
    EXPECT_EQ(result.dx, 0x4444);
    EXPECT_EQ(result.bp, 0x5555);
    EXPECT_EQ(result.si, 0x6666);
    EXPECT_EQ(result.di, 0x7777);
    EXPECT_EQ(U(result.flags), 0x0FD4);
    EXPECT_EQ(U(result.ds), DataSegment());
    EXPECT_EQ(U(result.es), DataSegment());
    EXPECT_EQ(number, 0x21);
}

// Each of the three fields that CallInterrupt may have to change, on its own: the others need nothing.
TEST_F(FileCalls, CallInterruptChangesEachFieldThatNeedsItEvenWhenNoOtherDoes) {
    const std::int16_t keep = static_cast<std::int16_t>(kKeepDataSegment);
    const struct Case {
        const char* what;
        std::int16_t flags, ds, es;
        std::uint16_t loadedFlags, loadedDs, loadedEs;
    } cases[] = {
        {"nothing to change", 0x0001, 0x1234, 0x0000, 0x0001, 0x1234, 0x0000},
        {"a flag outside the mask", static_cast<std::int16_t>(0xF001), 0x1234, 0x0000, 0x0001, 0x1234,
         0x0000},
        {"DS kept", 0x0000, keep, 0x0000, 0x0000, DataSegment(), 0x0000},
        {"ES kept", 0x0000, 0x1234, keep, 0x0000, 0x1234, DataSegment()},
    };
    for (const Case& c : cases) {
        dos_.Answer({false, 0, {}});
        std::int16_t number = 0x21;
        DosRegisters request{};
        request.ax = 0x3E00;
        request.flags = c.flags;
        request.ds = c.ds;
        request.es = c.es;
        DosRegisters result{};
        CallInterrupt(number, request, result);
        ASSERT_FALSE(dos_.Calls().empty()) << c.what;
        const ScriptedCall& call = dos_.Calls().back();
        EXPECT_EQ(U(call.in.flags), c.loadedFlags) << c.what;
        EXPECT_EQ(U(call.in.ds), c.loadedDs) << c.what;
        EXPECT_EQ(U(call.in.es), c.loadedEs) << c.what;
        EXPECT_EQ(call.in.ax, 0x3E00) << c.what;
    }
}

TEST_F(FileCalls, OneFilesCallsSendTheirRegistersAndKeepWhatEarlierCallsLeft) {
    const std::uint16_t segment = DataSegment();
    dos_.Answer({false, 7, {}});                  // open: handle 7
    dos_.Answer({false, 0, {}});                  // move
    dos_.Answer({false, 3, {0x41, 0x42, 0x43}});  // read: three bytes
    dos_.Answer({false, 0, {}});                  // close
    const std::int16_t mode = 0;
    const std::int16_t handle = DosOpenFile(Name(kTableNames[2]), mode);
    EXPECT_EQ(handle, 7);
    const std::int16_t method = 0;
    DosMoveFilePointer(method, handle);
    ReadBuffer[1] = 0x5A5A;
    ReadBuffer[2] = 0x1234;
    const std::int16_t count = 1024;
    EXPECT_EQ(DosReadFile(handle, count, ReadBuffer), 3);
    DosCloseFile(handle);

    // The bytes land at the buffer's start; the high byte of the odd element and later ones stay.
    EXPECT_EQ(U(ReadBuffer[0]), 0x4241);
    EXPECT_EQ(U(ReadBuffer[1]), 0x5A43);
    EXPECT_EQ(ReadBuffer[2], 0x1234);

    const std::vector<ScriptedCall>& calls = dos_.Calls();
    ASSERT_EQ(calls.size(), 4u);
    struct Expected {
        std::uint16_t ax, bx, cx, dx;
    };
    const std::uint16_t nameOffset = DataOffset(fileName);
    const std::uint16_t bufferOffset = DataOffset(ReadBuffer);
    const Expected expected[] = {
        {0x3D00, 0, 0, nameOffset},
        {0x4200, 7, 0, 0},
        {0x3F00, 7, 1024, bufferOffset},
        {0x3E00, 7, 1024, bufferOffset},  // the close still carries the read's CX and DX
    };
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        const DosRegisters& in = calls[i].in;
        EXPECT_EQ(calls[i].number, 0x21);
        EXPECT_EQ(U(in.ax), expected[i].ax);
        EXPECT_EQ(U(in.bx), expected[i].bx);
        EXPECT_EQ(U(in.cx), expected[i].cx);
        EXPECT_EQ(U(in.dx), expected[i].dx);
        EXPECT_EQ(U(in.ds), segment);
        EXPECT_EQ(in.bp, 0);
        EXPECT_EQ(in.si, 0);
        EXPECT_EQ(in.di, 0);
        EXPECT_EQ(in.flags, 0);
        EXPECT_EQ(in.es, 0);
    }
}

std::array<std::int16_t, 10> Fields(const DosRegisters& r) {
    return {r.ax, r.bx, r.cx, r.dx, r.bp, r.si, r.di, r.flags, r.ds, r.es};
}

// The request record starts with a mark in every field, and the arguments live in writable storage
// seen through the calls' const references: a call that set a field not its own, or wrote through an
// argument, would show.
TEST_F(FileCalls, ModeAndMethodGoToAlAndEachCallSetsOnlyItsOwnFields) {
    dos_.Answer({false, 5, {}});  // open: handle 5
    dos_.Answer({false, 0, {}});  // move
    dos_.Answer({false, 0, {}});  // read: at the end
    dos_.Answer({false, 0, {}});  // close
    const DosRegisters marked{0x0A0A, 0x0B0B, 0x0C0C, 0x0D0D, 0x5555, 0x6666, 0x7777, 0x0ED5, 0x0909, 0x0E0E};
    RequestRegisters = marked;
    std::int16_t mode = 2;
    std::int16_t method = 1;
    std::int16_t count = 1024;
    std::vector<DosRegisters> kept;
    std::int16_t handle = DosOpenFile(Name("A.B"), mode);
    kept.push_back(RequestRegisters);
    DosMoveFilePointer(method, handle);
    kept.push_back(RequestRegisters);
    EXPECT_EQ(DosReadFile(handle, count, ReadBuffer), 0);
    kept.push_back(RequestRegisters);
    DosCloseFile(handle);
    kept.push_back(RequestRegisters);

    EXPECT_EQ(mode, 2);
    EXPECT_EQ(method, 1);
    EXPECT_EQ(count, 1024);
    EXPECT_EQ(handle, 5);
    EXPECT_STREQ(fileName, "A.B");

    // Each call's own fields over what the call before it left.
    const auto segment = static_cast<std::int16_t>(DataSegment());
    DosRegisters open = marked;
    open.ax = 0x3D02;
    open.ds = segment;
    open.dx = static_cast<std::int16_t>(DataOffset(fileName));
    DosRegisters move = open;
    move.ax = 0x4201;
    move.bx = 5;
    move.cx = 0;
    move.dx = 0;
    DosRegisters read = move;
    read.ax = 0x3F00;
    read.cx = 1024;
    read.ds = segment;
    read.dx = static_cast<std::int16_t>(DataOffset(ReadBuffer));
    DosRegisters close = read;
    close.ax = 0x3E00;
    const DosRegisters expected[] = {open, move, read, close};
    ASSERT_EQ(dos_.Calls().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Fields(dos_.Calls()[i].in), Fields(expected[i])) << "sent";
        EXPECT_EQ(Fields(kept[i]), Fields(expected[i])) << "left in the record";
    }
}

struct FailureCase {
    const char* name;
    std::uint8_t function;  // AH of the call that fails
    std::int16_t code;
    std::string output;  // standard output, redirected
};

void PrintTo(const FailureCase& failure, std::ostream* out) { *out << failure.name; }

// Each case opens, moves, reads and closes one file, with the named call failing; a call that ends
// the program leaves no later call, and the close returns so that "after" is written.
class FileCallFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FileCallFailures, WriteTheirReportAndEnd) {
    const FailureCase& failure = GetParam();
    const ChildRun run = RunInChild([&failure] {
        StartRedirected();
        RequestRegisters = {};
        ScriptedDos dos;
        for (const std::uint8_t function : {0x3D, 0x42, 0x3F, 0x3E}) {
            ScriptedAnswer answer;
            if (function == failure.function) {
                answer.carry = true;
                answer.ax = failure.code;
            } else {
                answer.ax = function == 0x3D ? 5 : 0;
            }
            dos.Answer(answer);
        }
        const std::int16_t zero = 0;
        const std::int16_t handle = DosOpenFile(Name(kTableNames[3]), zero);
        DosMoveFilePointer(zero, handle);
        const std::int16_t count = 1024;
        DosReadFile(handle, count, ReadBuffer);
        DosCloseFile(handle);
        ConsoleWrite("after", 5);
        EndProgram();
    });
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, failure.output);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileCallFailures,
    testing::Values(
        FailureCase{"OpenNotFound", 0x3D, 2, MissingReport(4)},
        FailureCase{"OpenPathNotFound", 0x3D, 3, MissingReport(4)},
        FailureCase{"OpenNoHandles", 0x3D, 4, MissingReport(4)},
        FailureCase{"OpenAccessDenied", 0x3D, 5, MissingReport(4)},
        FailureCase{"MoveInvalidFunction", 0x42, 1, "DosMoveFilePointer error : \r\ninvalid function\r\n"},
        FailureCase{"MoveInvalidHandle", 0x42, 6, "DosMoveFilePointer error : \r\nInvalid handle.\r\n"},
        FailureCase{"MoveOtherCode", 0x42, 5, "DosMoveFilePointer error : \r\n"},
        FailureCase{"ReadInvalidFunction", 0x3F, 1, "DosReadFile error : invalid function\r\n"},
        FailureCase{"ReadFileNotFound", 0x3F, 2, "DosReadFile error : file not found\r\n"},
        FailureCase{"ReadPathNotFound", 0x3F, 3, "DosReadFile error : path not found\r\n"},
        FailureCase{"ReadNoHandles", 0x3F, 4, "DosReadFile error : no handles available\r\n"},
        FailureCase{"ReadAccessDenied", 0x3F, 5, "DosReadFile error : access denied\r\n"},
        FailureCase{"ReadInvalidHandle", 0x3F, 6, "DosReadFile error : Invalid handle.\r\n"},
        FailureCase{"ReadOtherCode", 0x3F, 7, "DosReadFile error : "},
        FailureCase{"CloseReturns", 0x3E, 6, "DosCloseFile error : \r\nInvalid handle.\r\nafter"},
        FailureCase{"CloseAnyCodeSameReport", 0x3E, 0x53,
                    "DosCloseFile error : \r\nInvalid handle.\r\nafter"}),
    [](const testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.name); });

}  // namespace
