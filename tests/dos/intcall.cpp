// INTCALL: runs the register cases of CASES.BIN to a handler of ours on INT 60h, each one twice:
// through the checker's own CallInterrupt, and straight into the DOS interrupt entry under it
// (IssueInterrupt, which the platform's own calls use and which saves no register of its own
// caller's). Writes what the handler saw, what came back and what became of the caller's registers
// to SEEN.BIN (layouts in register_cases.h).
// Errorlevel 1 when CASES.BIN holds no case or SEEN.BIN cannot be written.
#include "dosfile/call_interrupt.h"
#include "platform/interrupt.h"
#include "tests/dos/helper_dos.h"
#include "tests/dos/register_cases.h"

extern "C" {
// The handler's view and its answer, addressed through CS: the handler is entered with the case's DS.
DosRegisters handlerSeen;
DosRegisters handlerAnswer;
// One call: its route, CallInterrupt's arguments (the request as IssueInterrupt takes it for the
// straight route), the record filled, and the caller's registers around it.
bool straightIntoTheEntry;
std::int16_t callNumber;
DosRegisters callRequest;
DosRegisters callResult;
CallerRegisters callerIn;
CallerRegisters callerOut;
std::uint16_t callerSegmentsAfter[2];  // DS, ES
std::uint16_t callerFlags[2];          // before, after
void RecordingHandler();
[[gnu::regparm(0)]] void CallWithCallerRegisters();
}

namespace {

RegisterCase cases[kMaxRegisterCases];
RegisterOutcome outcomes[2 * kMaxRegisterCases];

constexpr char kCasesName[] = "CASES.BIN";
constexpr char kSeenName[] = "SEEN.BIN";

// Records every register as it arrives, the flags from the IRET frame (IP, CS, flags), then loads
// the answer, its flags into the frame so that IRET delivers them.
asm(R"(
    .text
RecordingHandler:
    movw %ax, %cs:handlerSeen+0
    movw %bx, %cs:handlerSeen+2
    movw %cx, %cs:handlerSeen+4
    movw %dx, %cs:handlerSeen+6
    movw %bp, %cs:handlerSeen+8
    movw %si, %cs:handlerSeen+10
    movw %di, %cs:handlerSeen+12
    movw %ds, %cs:handlerSeen+16
    movw %es, %cs:handlerSeen+18
    movw %sp, %bp
    movw 4(%bp), %ax
    movw %ax, %cs:handlerSeen+14
    movw %cs:handlerAnswer+14, %ax
    movw %ax, 4(%bp)
    movw %cs:handlerAnswer+0, %ax
    movw %cs:handlerAnswer+2, %bx
    movw %cs:handlerAnswer+4, %cx
    movw %cs:handlerAnswer+6, %dx
    movw %cs:handlerAnswer+8, %bp
    movw %cs:handlerAnswer+10, %si
    movw %cs:handlerAnswer+12, %di
    movw %cs:handlerAnswer+16, %ds
    movw %cs:handlerAnswer+18, %es
    iretw
)");

// Calls CallInterrupt or IssueInterrupt itself, no compiled frame between, with the case's ESI, EDI
// and EBP in place, and records them, DS, ES and the flags afterwards; then makes DS, ES, the
// direction and interrupt flags fit for compiled code again. Both take their three arguments in
// EAX, EDX and ECX: the build's -mregparm=3, as in the checker.
asm(R"(
    .text
    .globl CallWithCallerRegisters
CallWithCallerRegisters:
    pushl %ebp
    pushl %esi
    pushl %edi
    pushl %ebx
    movl callerIn+0, %esi
    movl callerIn+4, %edi
    movl callerIn+8, %ebp
    pushfw
    popw callerFlags+0
    cmpb $0, straightIntoTheEntry
    jne 1f
    movl $callNumber, %eax
    movl $callRequest, %edx
    movl $callResult, %ecx
    calll _Z13CallInterruptRsRK12DosRegistersRS0_
    jmp 2f
1:
    movzbl callNumber, %eax
    movl $callRequest, %edx
    movl $callResult, %ecx
    calll _Z14IssueInterrupthRK12DosRegistersRS_
2:
    pushfw
    popw %cs:callerFlags+2
    movl %esi, %cs:callerOut+0
    movl %edi, %cs:callerOut+4
    movl %ebp, %cs:callerOut+8
    movw %ds, %cs:callerSegmentsAfter+0
    movw %es, %cs:callerSegmentsAfter+2
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    cld
    sti
    popl %ebx
    popl %edi
    popl %esi
    popl %ebp
    retl
)");

struct FarPointer {
    std::uint16_t offset;
    std::uint16_t segment;
};

FarPointer GetVector(std::uint8_t number) {
    FarPointer vector;
    asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %1\n\tpopw %%es"
                 : "=b"(vector.offset), "=r"(vector.segment)
                 : "a"(static_cast<std::uint16_t>(0x3500 | number))
                 : "memory");
    return vector;
}

void SetVector(std::uint8_t number, FarPointer vector) {
    asm volatile("pushw %%ds\n\tmovw %1, %%ds\n\tint $0x21\n\tpopw %%ds"
                 :
                 : "a"(static_cast<std::uint16_t>(0x2500 | number)), "r"(vector.segment), "d"(vector.offset)
                 : "memory");
}

std::uint16_t OwnDataSegment() {
    std::uint16_t segment;
    asm volatile("movw %%ds, %0" : "=r"(segment));
    return segment;
}

std::uint16_t ReadCases() {
    std::uint16_t handle;
    if (!DosOpenForReading(kCasesName, handle)) return 0;
    const std::int32_t bytes = DosRead(handle, cases, sizeof(cases));
    DosClose(handle);
    return bytes < 0 ? 0 : static_cast<std::uint16_t>(bytes / sizeof(RegisterCase));
}

// The request as IssueInterrupt takes it: segments resolved, flags masked.
DosRegisters Loadable(const DosRegisters& request) {
    DosRegisters loadable = request;
    const auto dataSegment = static_cast<std::int16_t>(OwnDataSegment());
    if (static_cast<std::uint16_t>(request.ds) == kKeepDataSegment) loadable.ds = dataSegment;
    if (static_cast<std::uint16_t>(request.es) == kKeepDataSegment) loadable.es = dataSegment;
    loadable.flags =
        static_cast<std::int16_t>(static_cast<std::uint16_t>(request.flags) & kLoadableFlagsMask);
    return loadable;
}

}  // namespace

namespace {

RegisterOutcome Run(const RegisterCase& registerCase, bool straight) {
    straightIntoTheEntry = straight;
    callNumber = kTestInterrupt;
    callRequest = straight ? Loadable(registerCase.request) : registerCase.request;
    callResult = {};
    handlerSeen = {};
    handlerAnswer = registerCase.answer;
    callerIn = registerCase.caller;
    CallWithCallerRegisters();
    return {handlerSeen,    callResult,    callerOut, callerSegmentsAfter[0], callerSegmentsAfter[1],
            callerFlags[0], callerFlags[1]};
}

}  // namespace

int HelperMain(const char*, std::uint8_t) {
    const std::uint16_t count = ReadCases();
    if (count == 0) return 1;

    const FarPointer oldVector = GetVector(kTestInterrupt);
    SetVector(
        kTestInterrupt,
        {static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(&RecordingHandler)), OwnDataSegment()});
    for (std::uint16_t i = 0; i < count; ++i) {
        outcomes[2 * i] = Run(cases[i], false);
        outcomes[2 * i + 1] = Run(cases[i], true);
    }
    SetVector(kTestInterrupt, oldVector);

    std::uint16_t handle;
    if (!DosCreate(kSeenName, handle)) return 1;
    const std::uint16_t dataSegment = OwnDataSegment();
    const bool written =
        DosWrite(handle, &dataSegment, sizeof(dataSegment)) &&
        DosWrite(handle, outcomes, static_cast<std::uint16_t>(2 * count * sizeof(RegisterOutcome)));
    DosClose(handle);
    return written ? 0 : 1;
}
