// DOS program start: the entry code, the version check, memory, interrupt handlers, the device check
// of the standard handles, Ctrl-Break checking and the screen.
#include "platform/dos/program_start.h"

#include "platform/dos/before_386.h"
#include "platform/dos/console.h"
#include "platform/dos/dos_main.h"
#include "platform/dos/far_memory.h"
#include "platform/dos/interrupt_handlers.h"
#include "platform/dos/machine_state.h"
#include "platform/fatal_error.h"
#include "platform/shared/dos_call.h"

extern "C" {
// From the linker script: .bss (the authen_data section included) and the top of the stack.
extern char __bss_start[];
extern char __bss_end[];
extern char __stack_top[];
// `dosVersion` as DOS 30h gave it: the major number in the low byte, the minor in the high byte.
[[noreturn, gnu::regparm(1)]] void DosProgramEntry(std::uint16_t dosVersion);
}

// DOS enters with CS = DS = ES = SS = the program segment prefix and SP at the top of the stack.
// Everything compiled is 386 code, so the entry code up to the processor check is 8086 code (.code16,
// where the compiler's .code16gcc would widen pushes and flags to 32 bits) and names only short jumps.
// DOS 1 comes first: it has neither 4Ch nor the version call (which leaves AL = 0 there), so a run
// there ends silently through INT 20h, which ends a program whose CS is its program segment prefix,
// as here. Then the processor: FLAGS bits 12-15 always read back set on an 8086, 8088 or 80186 and
// always clear on a 286 in real mode; a 386 keeps the bits it can change (12-14) and clears bit 15.
// The flags found at entry are put back before the answer is tested.
// Compiled code addresses locals through ESP, so its upper half is cleared first; it calls with
// 32-bit return addresses. Its stack use (two flag words, then the call) is stated in the build's
// stack check (tools/dos_stack_check.cpp).
static_assert(kGetVersion == 0x30 && kDosInterrupt == 0x21, "the entry code's DOS numbers");
asm(R"(
    .section .crt0,"ax",@progbits
    .code16
    .set kGetVersion, 0x30
    .set kFirstDosWithHandles, 2
    .set kEndUnderDos1, 0x20
    .set kFlagsBits12To15, 0xF0
    .globl _start
_start:
    cld
    movb $kGetVersion, %ah
    int $0x21
    cmpb $kFirstDosWithHandles, %al
    jae 1f
    int $kEndUnderDos1
1:  xchgw %ax, %dx
    pushfw
    pushfw
    popw %ax
    orb $kFlagsBits12To15, %ah
    pushw %ax
    popfw
    pushfw
    popw %ax
    popfw
    andb $kFlagsBits12To15, %ah
    jz 2f
    jns 3f
2:  jmp EndBefore386
3:  movzwl %sp, %esp
    movzwl %dx, %eax
    calll DosProgramEntry
    .code16gcc
)");

namespace {

constexpr std::uint16_t kDeviceInformation = DosFunction(kDeviceControl);
constexpr std::uint16_t kGetBreakChecking = DosFunction(kBreakChecking, 0);
constexpr std::uint16_t kSetBreakChecking = DosFunction(kBreakChecking, 1);

// DOS 2.00 to 2.09 lack calls the program makes.
constexpr std::uint16_t kFirstSupportedDos = 0x020A;

constexpr std::uint16_t kAllMemory = 0xFFFF;
constexpr std::uint16_t kParagraphBytes = 16;

constexpr std::uint16_t kIsDevice = 0x0080;
constexpr std::uint16_t kIsConsoleInput = 0x0001;
constexpr std::uint16_t kIsConsoleOutput = 0x0002;

// The entry code has already ended a run under DOS 1. `version` as 30h gives it: the major number
// in the low byte.
void CheckDosVersion(std::uint16_t version) {
    machineState.dosVersion = static_cast<std::uint16_t>(version << 8 | version >> 8);
    if (machineState.dosVersion < kFirstSupportedDos) {
        FatalErrorShort(FatalMessage::RequiresDos210);
    }
}

[[noreturn]] void MemoryRefused(std::int16_t code) {
    switch (code) {
    case kArenaDestroyed: FatalErrorShort(FatalMessage::DosMemoryArenaError);
    case kNotEnoughMemory: FatalErrorShort(FatalMessage::OutOfMemory);
    default: FatalErrorShort(FatalMessage::FarHeapCorrupt);
    }
}

// The block holds the program segment prefix, the image, .bss and the stack; it grows to all the
// free conventional memory behind it, which DOS names when asked for more than there is.
void GrowMemoryBlock() {
    const auto needed = static_cast<std::uint16_t>(
        (reinterpret_cast<std::uintptr_t>(__stack_top) + kParagraphBytes - 1) / kParagraphBytes);
    const DosRegisters& probe = ReportingDosCall(DosFunction(kResizeBlock), kAllMemory);
    if (!CarrySet(probe)) {
        return;
    }
    if (probe.ax != kNotEnoughMemory) {
        MemoryRefused(probe.ax);
    }
    const std::uint16_t available = Word(probe.bx);
    if (available < needed) {
        FatalErrorShort(FatalMessage::OutOfMemory);
    }
    const DosRegisters& grown = ReportingDosCall(DosFunction(kResizeBlock), available);
    if (CarrySet(grown)) {
        MemoryRefused(grown.ax);
    }
}

bool IsConsole(std::uint16_t handle, std::uint16_t consoleBit) {
    const DosRegisters& info = ReportingDosCall(kDeviceInformation, handle);
    const std::uint16_t bits = Word(info.dx);
    return !CarrySet(info) && (bits & kIsDevice) != 0 && (bits & consoleBit) != 0;
}

// Neither call's carry is read: DOS 2 and later answer both subfunctions of 33h without failing.
void SwitchBreakCheckingOff() {
    machineState.savedBreakState = static_cast<std::uint8_t>(ReportingDosCall(kGetBreakChecking).dx);
    machineState.breakStateSaved = true;
    ReportingDosCall(kSetBreakChecking, 0, 0, 0);
}

}  // namespace

extern "C" void DosProgramEntry(std::uint16_t dosVersion) {
    for (char* byte = __bss_start; byte < __bss_end; ++byte) {
        *byte = 0;
    }
    StartProgram(dosVersion);
    DosMain();
}

void StartProgram(std::uint16_t dosVersion) {
    machineState.programSegmentPrefix = CodeSegment();
    CheckDosVersion(dosVersion);
    GrowMemoryBlock();
    InstallInterruptHandlers();
    machineState.inputIsConsole = IsConsole(kStandardInput, kIsConsoleInput);
    machineState.outputIsConsole = IsConsole(kStandardOutput, kIsConsoleOutput);
    SwitchBreakCheckingOff();
    StartConsole(machineState.outputIsConsole);
}
