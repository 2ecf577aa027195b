// IssueInterrupt on DOS: the real INT instruction, through one stub whose interrupt number is patched,
// then the critical-error check that the start-up installed.
#include "platform/interrupt.h"

#include "platform/dos/interrupt.h"

#include <cstddef>

// The record's field offsets as the stub below names them (REG_AX ... REG_ES).
static_assert(offsetof(DosRegisters, ax) == 0, "REG_AX");
static_assert(offsetof(DosRegisters, bx) == 2, "REG_BX");
static_assert(offsetof(DosRegisters, cx) == 4, "REG_CX");
static_assert(offsetof(DosRegisters, dx) == 6, "REG_DX");
static_assert(offsetof(DosRegisters, bp) == 8, "REG_BP");
static_assert(offsetof(DosRegisters, si) == 10, "REG_SI");
static_assert(offsetof(DosRegisters, di) == 12, "REG_DI");
static_assert(offsetof(DosRegisters, flags) == 14, "REG_FLAGS");
static_assert(offsetof(DosRegisters, ds) == 16, "REG_DS");
static_assert(offsetof(DosRegisters, es) == 18, "REG_ES");

extern "C" {
// Takes its arguments on the stack whatever the build's register-argument setting.
[[gnu::regparm(0)]] void IssueInterruptStub(const DosRegisters* loaded, DosRegisters* result);
// The immediate byte of the stub's INT instruction.
extern std::uint8_t IssueInterruptNumber;
}

// The call that enters the stub flushes the prefetch queue, so the patched byte is the one executed.
// Its stack use, stated for the build's stack check (tools/dos_stack_check.cpp): the return address,
// 22 bytes saved, two words popped again before the INT, and the interrupt's own.
// Stack on entry to the stub (32-bit calls): return address, then the two record pointers. The stub
// saves EBP, EBX, ESI, EDI, the flags, DS and ES before it reads `loaded`; after the INT it pushes
// the flags, DS and BX that the interrupt returned before it reads `result`.
asm(R"(
    .set REG_AX, 0
    .set REG_BX, 2
    .set REG_CX, 4
    .set REG_DX, 6
    .set REG_BP, 8
    .set REG_SI, 10
    .set REG_DI, 12
    .set REG_FLAGS, 14
    .set REG_DS, 16
    .set REG_ES, 18
    .set SAVED_BYTES, 4 * 4 + 3 * 2
    .set LOADED_POINTER, SAVED_BYTES + 4
    .set RESULT_POINTER, LOADED_POINTER + 4 + 3 * 2
    .set INT_OPCODE, 0xCD
    .set UNPATCHED_NUMBER, 0x21

    .section .text.IssueInterruptStub,"ax",@progbits
    .globl IssueInterruptStub
IssueInterruptStub:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushfw
    pushw %ds
    pushw %es
    movl LOADED_POINTER(%esp), %ebx
    pushw REG_FLAGS(%bx)
    pushw REG_DS(%bx)
    movw REG_AX(%bx), %ax
    movw REG_CX(%bx), %cx
    movw REG_DX(%bx), %dx
    movw REG_BP(%bx), %bp
    movw REG_SI(%bx), %si
    movw REG_DI(%bx), %di
    movw REG_ES(%bx), %es
    movw REG_BX(%bx), %bx
    popw %ds
    popfw
    .byte INT_OPCODE
    .globl IssueInterruptNumber
IssueInterruptNumber:
    .byte UNPATCHED_NUMBER  /* patched before every call */
    pushfw
    pushw %ds
    pushw %bx
    movw %cs, %bx
    movw %bx, %ds
    movl RESULT_POINTER(%esp), %ebx
    movw %ax, REG_AX(%bx)
    popw REG_BX(%bx)
    movw %cx, REG_CX(%bx)
    movw %dx, REG_DX(%bx)
    movw %bp, REG_BP(%bx)
    movw %si, REG_SI(%bx)
    movw %di, REG_DI(%bx)
    popw REG_DS(%bx)
    popw REG_FLAGS(%bx)
    movw %es, REG_ES(%bx)
    popw %es
    popw %ds
    popfw
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    retl
)");

namespace {

void NoCheck(std::uint16_t, bool) {}

CriticalErrorCheck criticalErrorCheck = NoCheck;

}  // namespace

void IssueRawInterrupt(std::uint8_t number, const DosRegisters& loaded, DosRegisters& result) {
    *static_cast<volatile std::uint8_t*>(&IssueInterruptNumber) = number;
    IssueInterruptStub(&loaded, &result);
}

void SetCriticalErrorCheck(CriticalErrorCheck check) { criticalErrorCheck = check; }

// Not inlined: the return address names the caller, the place a critical error report gives.
[[gnu::noinline]] void IssueInterrupt(std::uint8_t number, const DosRegisters& loaded, DosRegisters& result) {
    const auto callSite =
        static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));
    IssueRawInterrupt(number, loaded, result);
    criticalErrorCheck(callSite, false);
}

void IssueInterruptRefusingCriticalError(std::uint8_t number, const DosRegisters& loaded,
                                         DosRegisters& result) {
    IssueRawInterrupt(number, loaded, result);
    criticalErrorCheck(0, true);
}
