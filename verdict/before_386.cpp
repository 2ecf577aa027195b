// VERDICT.EXE's end on a processor before the 386: its error line on standard error, and exit code 0,
// which a batch file reads as "not verified".
// Apart from the checker's platform sources, whose program has an end of its own.
#include "dosfile/dos_interface.h"
#include "platform/dos/before_386.h"

static_assert(kWriteFile == 0x40 && kStandardError == 2 && DosFunction(kEndProgram, 0) == 0x4C00 &&
                  kDosInterrupt == 0x21,
              "the DOS numbers of EndBefore386 below");

asm(R"(
    .section .text.EndBefore386,"ax",@progbits
    .code16
    .set kWriteHandle, 0x40
    .set kStandardError, 2
    .set kEndWithNoVerdict, 0x4C00
    .globl EndBefore386
EndBefore386:
    movb $kWriteHandle, %ah
    movw $kStandardError, %bx
    movw $before386LineEnd - before386Line, %cx
    movw $before386Line, %dx
    int $0x21
    movw $kEndWithNoVerdict, %ax
    int $0x21 # does not return
    .section .rodata.EndBefore386,"a",@progbits
before386Line:
    .ascii "VERDICT: Requires a 386 or later\r\n"
before386LineEnd:
    .code16gcc
)");
