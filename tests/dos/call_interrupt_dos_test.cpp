// CallInterrupt and the DOS interrupt stub in DOSBox: INTCALL.EXE hands each case's record to a
// handler of its own through the checker's code, both through CallInterrupt and straight into the
// interrupt entry under it, and reports what the handler received, what came back into the result
// record, and whether the caller's own registers survived. CallInterrupt saves ESI, EDI and EBP as
// compiled code does, so only the straight route shows the entry's own restore of them.
#include <cstring>
#include <iomanip>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/dos/dosbox_run.h"
#include "tests/dos/register_cases.h"
#include "tests/program_run.h"

namespace {

constexpr char kIntcall[] = "F:\\INTCALL";

constexpr std::uint16_t kCF = 0x0001;
constexpr std::uint16_t kAlwaysOne = 0x0002;  // bit 1 reads as 1 whatever was loaded
constexpr std::uint16_t kPF = 0x0004;
constexpr std::uint16_t kAF = 0x0010;
constexpr std::uint16_t kZF = 0x0040;
constexpr std::uint16_t kSF = 0x0080;
constexpr std::uint16_t kTF = 0x0100;
constexpr std::uint16_t kIF = 0x0200;
constexpr std::uint16_t kDF = 0x0400;
constexpr std::uint16_t kOF = 0x0800;
// Bits a request may carry that must never reach the flags register: bit 1 and 3, 5, IOPL, NT, 15.
constexpr std::uint16_t kOutsideMask = 0xF02A;
// The caller's flags that compiled code never changes on its own, so they must come back as they were.
constexpr std::uint16_t kCallerSystemFlags = kIF | kDF;

DosRegisters Registers(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx,
                       std::uint16_t bp, std::uint16_t si, std::uint16_t di, std::uint16_t flags,
                       std::uint16_t ds, std::uint16_t es) {
    const auto s = [](std::uint16_t v) { return static_cast<std::int16_t>(v); };
    return {s(ax), s(bx), s(cx), s(dx), s(bp), s(si), s(di), s(flags), s(ds), s(es)};
}

struct Field {
    const char* name;
    std::int16_t DosRegisters::*member;
};

const Field kFields[] = {
    {"ax", &DosRegisters::ax}, {"bx", &DosRegisters::bx},       {"cx", &DosRegisters::cx},
    {"dx", &DosRegisters::dx}, {"bp", &DosRegisters::bp},       {"si", &DosRegisters::si},
    {"di", &DosRegisters::di}, {"flags", &DosRegisters::flags}, {"ds", &DosRegisters::ds},
    {"es", &DosRegisters::es},
};

std::string Hex(std::uint32_t value) {
    std::ostringstream text;
    text << std::hex << std::uppercase << std::setfill('0') << std::setw(4) << value << 'h';
    return text.str();
}

void ExpectRegisters(const DosRegisters& actual, const DosRegisters& expected, const char* what) {
    for (const Field& field : kFields) {
        EXPECT_EQ(Hex(static_cast<std::uint16_t>(actual.*field.member)),
                  Hex(static_cast<std::uint16_t>(expected.*field.member)))
            << what << " " << field.name;
    }
}

struct Case {
    const char* label;
    RegisterCase registers;
};

// Every field differs from every other in each record, so a register stored in the wrong field, or
// not loaded at all, shows; the caller's ESI, EDI and EBP carry upper halves of their own.
const Case kCases[] = {
    {"every field its own value",
     {Registers(0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777, kCF | kZF | kDF | kOF, 0x1234,
                0x2345),
      Registers(0x8888, 0x9999, 0xAAAA, 0xBBBB, 0xCCCC, 0xDDDD, 0xEEEE, kAlwaysOne | kPF | kAF | kSF | kIF,
                0x3456, 0x4567),
      {0x51A15101, 0xD1A1D202, 0xB0A1B303}}},
    {"ds and es FFFFh keep the data segment",
     {Registers(0x0102, 0x0304, 0x0506, 0x0708, 0x090A, 0x0B0C, 0x0D0E, 0, 0xFFFF, 0xFFFF),
      Registers(0xF0E1, 0xD2C3, 0xB4A5, 0x9687, 0x7869, 0x5A4B, 0x3C2D,
                kAlwaysOne | kCF | kPF | kAF | kZF | kSF | kIF | kDF | kOF, 0x1E0F, 0xFFFF),
      {0x12345678, 0x9ABCDEF0, 0x0FEDCBA9}}},
    {"ds FFFFh only; flag bits outside 0FD5h are not loaded",
     {Registers(0xA001, 0xA002, 0xA003, 0xA004, 0xA005, 0xA006, 0xA007, kOutsideMask, 0xFFFF, 0x789A),
      Registers(0x0B01, 0x0B02, 0x0B03, 0x0B04, 0x0B05, 0x0B06, 0x0B07, kAlwaysOne, 0xFFFF, 0x0B0A),
      {0x00000001, 0x00000002, 0x00000003}}},
    {"es FFFFh only; every loadable flag but the trap flag",
     {Registers(0xC001, 0xC002, 0xC003, 0xC004, 0xC005, 0xC006, 0xC007, 0xFFFF & ~kTF, 0x9ABC, 0xFFFF),
      Registers(0x0D01, 0x0D02, 0x0D03, 0x0D04, 0x0D05, 0x0D06, 0x0D07, kAlwaysOne | kCF | kDF, 0x0D09,
                0x0D0A),
      {0xFFFF0000, 0x0000FFFF, 0x7FFF8000}}},
};

std::uint16_t Resolved(std::int16_t field, std::uint16_t dataSegment) {
    const auto value = static_cast<std::uint16_t>(field);
    return value == kKeepDataSegment ? dataSegment : value;
}

// The handler's view: the request as CallInterrupt promises to load it.
DosRegisters AsLoaded(const DosRegisters& request, std::uint16_t dataSegment) {
    DosRegisters loaded = request;
    loaded.flags = static_cast<std::int16_t>(
        (static_cast<std::uint16_t>(request.flags) & kLoadableFlagsMask) | kAlwaysOne);
    loaded.ds = static_cast<std::int16_t>(Resolved(request.ds, dataSegment));
    loaded.es = static_cast<std::int16_t>(Resolved(request.es, dataSegment));
    return loaded;
}

TEST(CallInterruptDos, LoadsEveryRegisterStoresEveryRegisterAndGivesTheCallerItsOwnBack) {
    static_assert(std::size(kCases) <= kMaxRegisterCases);
    TempFolder folder;
    std::string caseBytes;
    for (const Case& c : kCases)
        caseBytes.append(reinterpret_cast<const char*>(&c.registers), sizeof(c.registers));
    WriteFileBytes(folder / "CASES.BIN", caseBytes);

    ASSERT_TRUE(RunInDosbox(folder.path(), {kIntcall}));
    const std::string seen = ReadFileBytes(folder / "SEEN.BIN").value_or("");
    const char* const routes[] = {"through CallInterrupt", "straight into IssueInterrupt"};
    ASSERT_EQ(seen.size(),
              sizeof(std::uint16_t) + std::size(kCases) * std::size(routes) * sizeof(RegisterOutcome))
        << "INTCALL did not report every case";
    std::uint16_t dataSegment;
    std::memcpy(&dataSegment, seen.data(), sizeof(dataSegment));

    for (std::size_t i = 0; i < std::size(kCases) * std::size(routes); ++i) {
        const RegisterCase& c = kCases[i / std::size(routes)].registers;
        SCOPED_TRACE(std::string(kCases[i / std::size(routes)].label) + ", " + routes[i % std::size(routes)]);
        RegisterOutcome outcome;
        std::memcpy(&outcome, seen.data() + sizeof(dataSegment) + i * sizeof(outcome), sizeof(outcome));

        ExpectRegisters(outcome.seen, AsLoaded(c.request, dataSegment), "handler received");
        ExpectRegisters(outcome.result, c.answer, "result record");
        EXPECT_EQ(Hex(outcome.callerAfter.esi), Hex(c.caller.esi)) << "caller's ESI";
        EXPECT_EQ(Hex(outcome.callerAfter.edi), Hex(c.caller.edi)) << "caller's EDI";
        EXPECT_EQ(Hex(outcome.callerAfter.ebp), Hex(c.caller.ebp)) << "caller's EBP";
        EXPECT_EQ(Hex(outcome.callerDsAfter), Hex(dataSegment)) << "caller's DS";
        EXPECT_EQ(Hex(outcome.callerEsAfter), Hex(dataSegment)) << "caller's ES";
        EXPECT_EQ(Hex(outcome.callerFlagsAfter & kCallerSystemFlags),
                  Hex(outcome.callerFlagsBefore & kCallerSystemFlags))
            << "caller's interrupt and direction flags";
    }
}

}  // namespace
