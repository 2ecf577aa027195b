// IssueInterrupt on DOS: the real INT instruction, through one stub whose interrupt number is patched.
#include "platform/interrupt.h"

#include "platform/data_segment.h"
#include "platform/dos/dos_call.h"
#include "platform/dos/interrupt_handlers.h"

// Record offsets used below: ax 0, bx 2, cx 4, dx 6, bp 8, si 10, di 12, flags 14, ds 16, es 18.
static_assert(__builtin_offsetof(DosRegisters, es) == 18, "the stub loads and stores by offset");

extern "C" {
// Takes its arguments on the stack whatever the build's register-argument setting.
[[gnu::regparm(0)]] void IssueInterruptStub(const DosRegisters* loaded, DosRegisters* result);
// The immediate byte of the stub's INT instruction.
extern std::uint8_t IssueInterruptNumber;
}

// The call that enters the stub flushes the prefetch queue, so the patched byte is the one executed.
// Stack on entry to the stub (32-bit calls): return address, then the two record pointers.
asm(R"(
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
    movl 26(%esp), %ebx
    pushw 14(%bx)
    pushw 16(%bx)
    movw 0(%bx), %ax
    movw 4(%bx), %cx
    movw 6(%bx), %dx
    movw 8(%bx), %bp
    movw 10(%bx), %si
    movw 12(%bx), %di
    movw 18(%bx), %es
    movw 2(%bx), %bx
    popw %ds
    popfw
    .byte 0xCD
    .globl IssueInterruptNumber
IssueInterruptNumber:
    .byte 0x21
    pushfw
    pushw %ds
    pushw %bx
    movw %cs, %bx
    movw %bx, %ds
    movl 36(%esp), %ebx
    movw %ax, 0(%bx)
    popw 2(%bx)
    movw %cx, 4(%bx)
    movw %dx, 6(%bx)
    movw %bp, 8(%bx)
    movw %si, 10(%bx)
    movw %di, 12(%bx)
    popw 16(%bx)
    popw 14(%bx)
    movw %es, 18(%bx)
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

void IssueThroughStub(std::uint8_t number, const DosRegisters& loaded, DosRegisters& result) {
    *static_cast<volatile std::uint8_t*>(&IssueInterruptNumber) = number;
    IssueInterruptStub(&loaded, &result);
}

}  // namespace

// Not inlined: the return address names the caller, the place a critical error report gives.
[[gnu::noinline]] void IssueInterrupt(std::uint8_t number, const DosRegisters& loaded, DosRegisters& result) {
    const auto callSite = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));
    IssueThroughStub(number, loaded, result);
    EndOnCriticalError(callSite);
}

void IssueInterruptRefusingCriticalError(std::uint8_t number, const DosRegisters& loaded, DosRegisters& result) {
    IssueThroughStub(number, loaded, result);
    RefuseCriticalError();
}

namespace {

DosRegisters request;
DosRegisters answer;

}  // namespace

const DosRegisters& InterruptAnswer(std::uint8_t number, std::uint16_t ax, std::uint16_t bx, std::uint16_t cx,
                                    std::uint16_t dx, std::uint16_t segment) {
    const std::uint16_t dataSegment = DataSegment();
    request.ax = static_cast<std::int16_t>(ax);
    request.bx = static_cast<std::int16_t>(bx);
    request.cx = static_cast<std::int16_t>(cx);
    request.dx = static_cast<std::int16_t>(dx);
    request.ds = static_cast<std::int16_t>(segment == kKeepDataSegment ? dataSegment : segment);
    request.es = static_cast<std::int16_t>(dataSegment);
    IssueInterrupt(number, request, answer);
    return answer;
}

const DosRegisters& DosAnswer(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx) {
    return InterruptAnswer(kDosInterrupt, ax, bx, cx, dx);
}
