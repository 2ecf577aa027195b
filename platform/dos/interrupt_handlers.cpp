// The handlers of INT 00h, 04h, 23h and 24h. The Ctrl-Break handler only returns, so that DOS goes on
// with the call it was in: a break never ends the program, nor turns its end into a Ctrl-C end that
// its parent would see. The critical-error handler never lets DOS show its prompt:
// it notes the message, makes DOS fail the operation (or, where DOS does not allow that, returns to
// the program as if the call had failed), and the interrupt's caller then ends through the report,
// unless the call is one whose critical error counts as a plain refusal. Its own calls are raw: the
// check after an interrupt is what ends the program, and the handlers are what that check answers.
#include "platform/dos/interrupt_handlers.h"

#include "dosfile/dos_interface.h"
#include "platform/configuration.h"
#include "platform/dos/far_memory.h"
#include "platform/dos/fatal_error.h"
#include "platform/dos/interrupt.h"
#include "platform/dos/machine_state.h"
#include "platform/shared/critical_error.h"
#include "platform/shared/dos_call.h"

extern "C" {
// What DOS hands the critical-error handler, stored by its entry code.
extern std::uint16_t criticalEntryAx;
extern std::uint16_t criticalEntryDi;
extern std::uint16_t criticalEntryBp;
extern std::uint16_t criticalEntrySi;
void CriticalErrorEntry();
void ProcessorFaultEntry();
void BreakEntry();
std::uint8_t CriticalErrorAnswer();
[[noreturn, gnu::regparm(0)]] void ProcessorFault(std::uint32_t offset, std::uint32_t segment);
}

// INT 24h runs on DOS's choice of stack with DOS's DS and ES, so the entry code switches to a stack
// of its own in the data segment before any compiled code runs, and back before it returns. The
// divide and overflow entry starts again from the top of the program's stack. Both entries' stack
// use is stated in the build's stack check (tools/dos_stack_check.cpp).
// Answer 3 is "fail"; FFh asks for the return to the program: DOS's frame (IP, CS, flags) is dropped,
// the caller's registers that DOS saved are popped with AX = 53h ("fail on INT 24h") and the carry
// set, and IRET resumes the program after its INT 21h. DOS is then left mid-call, which it sets right
// at the next call above 0Ch and at the program's end.
// The return to the program works on the stack DOS left: its INT 24h frame (IP, CS, flags), then the
// caller's registers AX, BX, CX, DX, SI, DI, BP, DS, ES as DOS saved them, then the caller's own
// INT 21h frame (IP, CS, flags).
static_assert(kFailOnCriticalError == 0x53 && kCarryFlag == 1, "FAIL_ON_CRITICAL_ERROR and CARRY_FLAG below");
#define AUTHEN_ASM_NUMBER(value) AUTHEN_ASM_TEXT(value)
#define AUTHEN_ASM_TEXT(text) #text
asm(R"(
    .set CRITICAL_STACK_BYTES, )" AUTHEN_ASM_NUMBER(AUTHEN_CRITICAL_ERROR_STACK_BYTES) R"(
    .set DOS_FRAME_BYTES, 3 * 2
    .set SAVED_AX, 0
    .set CALLER_FLAGS, 9 * 2 + 2 * 2
    .set FAIL_ON_CRITICAL_ERROR, 0x53
    .set CARRY_FLAG, 1
    .set BACK_TO_PROGRAM, 0xFF

    .section .bss.critical_error_state,"aw",@nobits
    .balign 4
criticalSavedEsp:
    .skip 4
criticalSavedSs:
    .skip 2
criticalAnswer:
    .skip 2
    .globl criticalEntryAx, criticalEntryDi, criticalEntryBp, criticalEntrySi
criticalEntryAx:
    .skip 2
criticalEntryDi:
    .skip 2
criticalEntryBp:
    .skip 2
criticalEntrySi:
    .skip 2
    .balign 4
criticalStack:
    .skip CRITICAL_STACK_BYTES
criticalStackTop:

    .section .text.CriticalErrorEntry,"ax",@progbits
    .globl CriticalErrorEntry
CriticalErrorEntry:
    pushw %ds
    pushw %es
    pushal
    movw %ax, %cs:criticalEntryAx
    movw %di, %cs:criticalEntryDi
    movw %bp, %cs:criticalEntryBp
    movw %si, %cs:criticalEntrySi
    movw %ss, %cs:criticalSavedSs
    movl %esp, %cs:criticalSavedEsp
    movw %cs, %ax
    movw %ax, %ss
    movl $criticalStackTop, %esp
    movw %ax, %ds
    movw %ax, %es
    cld
    calll CriticalErrorAnswer
    movb %al, %cs:criticalAnswer
    movw %cs:criticalSavedSs, %ax
    movw %ax, %ss
    movl %cs:criticalSavedEsp, %esp
    popal
    popw %es
    popw %ds
    cmpb $BACK_TO_PROGRAM, %cs:criticalAnswer
    je 1f
    movb %cs:criticalAnswer, %al
    iretw
1:
    addw $DOS_FRAME_BYTES, %sp
    movw %sp, %bp
    movw $FAIL_ON_CRITICAL_ERROR, SAVED_AX(%bp)
    orw $CARRY_FLAG, CALLER_FLAGS(%bp)
    popw %ax
    popw %bx
    popw %cx
    popw %dx
    popw %si
    popw %di
    popw %bp
    popw %ds
    popw %es
    iretw

    .section .text.BreakEntry,"ax",@progbits
    .globl BreakEntry
BreakEntry:
    iretw

    .section .text.ProcessorFaultEntry,"ax",@progbits
    .globl ProcessorFaultEntry
ProcessorFaultEntry:
    popw %dx
    popw %cx
    movw %cs, %ax
    movw %ax, %ss
    movl $__stack_top, %esp
    movw %ax, %ds
    movw %ax, %es
    cld
    sti
    movzwl %cx, %ecx
    movzwl %dx, %edx
    pushl %ecx
    pushl %edx
    calll ProcessorFault
)");
#undef AUTHEN_ASM_NUMBER
#undef AUTHEN_ASM_TEXT

namespace {

// AH on entry to INT 24h.
constexpr std::uint8_t kFailAllowed = 0x08;
// The device header's attribute word, at BP:SI + 4.
constexpr std::uint16_t kDeviceAttributeOffset = 4;

constexpr std::uint8_t kFail = 3;
constexpr std::uint8_t kBackToProgram = 0xFF;
static_assert(kBackToProgram == 0xFF, "BACK_TO_PROGRAM in the entry code");

std::uint16_t HandlerOffset(void (*handler)()) {
    return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(handler));
}

CriticalErrorChoice ChooseForThisError() {
    CriticalErrorFacts facts{};
    facts.errorCode = static_cast<std::uint8_t>(criticalEntryDi);
    facts.area = static_cast<std::uint8_t>(criticalEntryAx >> 8);
    facts.deviceAttributes =
        PeekWord(criticalEntryBp, static_cast<std::uint16_t>(criticalEntrySi + kDeviceAttributeOffset));
    facts.dosMajorVersion = DosMajorVersion();
    if (facts.dosMajorVersion >= kFirstVersionWithExtendedErrors) {
        facts.extendedError = Word(RawDosCall(DosFunction(kGetExtendedError)).ax);
    }
    return ChooseCriticalErrorMessage(facts);
}

}  // namespace

extern "C" std::uint8_t CriticalErrorAnswer() {
    MachineState& state = machineState;
    if (!state.errorPending && !state.ending && !state.errorsIgnored) {
        const CriticalErrorChoice choice = ChooseForThisError();
        state.pendingMessage = choice.message;
        state.resetPending = choice.diskReset;
        state.errorPending = true;
    }
    return ((criticalEntryAx >> 8) & kFailAllowed) != 0 ? kFail : kBackToProgram;
}

// Divide error and overflow: the compiled code never asks for either, so one that fires is a fault
// in the program; the report names the faulting place.
extern "C" void ProcessorFault(std::uint32_t offset, std::uint32_t segment) {
    FatalErrorAt(FatalMessage::IllegalFunctionCall, static_cast<std::uint16_t>(segment),
                 static_cast<std::uint16_t>(offset));
}

namespace {

// After an interrupt whose critical error noted a message: a refused call (DOS has already been told
// to fail it) only has the disk reset that a write-protect error asks for, and no report; any other
// takes the abandoned operation's steps and ends through the full report with `callSite` as the
// place, unless the program is already ending.
void CheckCriticalError(std::uint16_t callSite, bool refused) {
    MachineState& state = machineState;
    if (!state.errorPending) {
        return;
    }
    state.errorPending = false;
    if (refused) {
        if (state.resetPending) {
            state.errorsIgnored = true;
            RawDosCall(DosFunction(kDiskReset));
            state.errorsIgnored = false;
        }
        return;
    }
    if (state.ending) {
        return;
    }
    // From here on, a critical error (the reset's own, say) is answered without a report.
    state.ending = true;
    if (state.resetPending) {
        RawDosCall(DosFunction(kDiskReset));
    }
    FatalErrorAt(state.pendingMessage, CodeSegment(), callSite);
}

}  // namespace

void InstallInterruptHandlers() {
    SetCriticalErrorCheck(CheckCriticalError);
    for (unsigned i = 0; i < kReplacedVectorCount; ++i) {
        const std::uint8_t number = kReplacedVectors[i];
        const DosRegisters& old = RawDosCall(DosFunction(kGetVector, number));
        machineState.vectors[i] = {Word(old.bx), Word(old.es), true};
        const std::uint16_t handler = number == kCriticalErrorInterrupt ? HandlerOffset(CriticalErrorEntry)
                                                                        : HandlerOffset(ProcessorFaultEntry);
        RawDosCall(DosFunction(kSetVector, number), 0, 0, handler);
    }
    // Not saved and never put back: DOS takes INT 23h back from the program segment prefix when the
    // program ends, after the 4Ch at which it acts on a break still pending once checking is on again.
    RawDosCall(DosFunction(kSetVector, kBreakInterrupt), 0, 0, HandlerOffset(BreakEntry));
}
