// AUTHEN.EXE's end on a processor before the 386: the short fatal report through direct console
// output, then exit code 0. Apart from the platform sources, as each DOS program has an end of its own.
#include "dosfile/dos_interface.h"
#include "platform/dos/before_386.h"

static_assert(kDirectConsoleIo == 0x06 && DosFunction(kEndProgram, 0) == 0x4C00 && kDosInterrupt == 0x21,
              "the DOS numbers of EndBefore386 below");

// The short fatal report, one 06h call for each byte (none is FFh), then exit code 0.
asm(R"(
    .section .text.EndBefore386,"ax",@progbits
    .code16
    .set kDirectConsoleOutput, 0x06
    .set kEndWithExitCodeZero, 0x4C00
    .globl EndBefore386
EndBefore386:
    movw $before386Report, %si
    movw $before386ReportEnd - before386Report, %cx
1:  lodsb
    xchgw %ax, %dx
    movb $kDirectConsoleOutput, %ah
    int $0x21
    loop 1b
    movw $kEndWithExitCodeZero, %ax
    int $0x21
    .section .rodata.EndBefore386,"a",@progbits
before386Report:
    .ascii "\r\nRequires a 386 or later\r\n"
before386ReportEnd:
    .code16gcc
)");
