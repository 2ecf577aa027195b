// RAWEXEC TAILFILE ERRFILE REPORT PROGRAM: starts PROGRAM (a full name, extension included) through
// INT 21h AX=4B00h with a command tail no shell passes: TAILFILE's bytes as they are, the count byte
// first (127 bytes without 0Dh, say, or a tail without a leading blank). The program's standard error,
// handle 2, goes to ERRFILE, created anew. REPORT receives what EXEC and the end gave (layout in
// raw_exec.h): a program that leaves without DOS (a jump to the INT 22h address) leaves itself DOS's
// current PSP, and RAWEXEC says so. 8086 instructions only, so that it runs on every processor the
// programs are tried on; names of up to 79 bytes, from our own tests. Errorlevel 1 when a file cannot
// be read or written, or a name is missing.
asm(R"(
    .section .crt0,"ax",@progbits
    .code16
    .arch i8086
    .set kTailLength, 0x80
    .set kTailText, 0x81
    .set kFirstFcb, 0x5C
    .set kSecondFcb, 0x6C
    .set kTailAreaBytes, 128
    .set kReportBytes, 6
    .globl _start
_start:
    cld
    # Only the block up to the top of the stack stays ours: the rest is for the child (ES = PSP).
    movw $__stack_top + 15, %bx
    movb $4, %cl
    shrw %cl, %bx
    movb $0x4A, %ah
    int $0x21
    jc failed

    movw $kTailText, %si
    movb kTailLength, %bl
    xorb %bh, %bh
    addw %si, %bx
    movw $tailFile, %di
    call nextWord
    je failed
    movw $errorFile, %di
    call nextWord
    je failed
    movw $reportFile, %di
    call nextWord
    je failed
    movw $program, %di
    call nextWord
    je failed

    movw $0x3D00, %ax
    movw $tailFile, %dx
    int $0x21
    jc failed
    xchgw %ax, %bx
    movb $0x3F, %ah
    movw $kTailAreaBytes, %cx
    movw $childTail, %dx
    int $0x21
    jc failed
    movb $0x3E, %ah
    int $0x21

    # The child inherits handle 2, pointed at ERRFILE here; DOS closes ours at our end.
    movb $0x3C, %ah
    xorw %cx, %cx
    movw $errorFile, %dx
    int $0x21
    jc failed
    xchgw %ax, %bx
    movb $0x46, %ah
    movw $2, %cx
    int $0x21
    jc failed
    movb $0x3E, %ah
    int $0x21

    movw %cs, %ax
    movw %ax, parameters + 4
    movw %ax, parameters + 8
    movw %ax, parameters + 12
    # EXEC under DOS 2 keeps no register, not even SS:SP.
    movw %sp, savedStackPointer
    movw $0x4B00, %ax
    movw $program, %dx
    movw $parameters, %bx
    int $0x21
    # MOV, CLI and STI leave the carry flag of EXEC alone.
    cli
    movw %cs, %bp
    movw %bp, %ss
    movw %cs:savedStackPointer, %sp
    sti
    movw %bp, %ds
    movw %bp, %es
    cld
    # A child that jumped here without DOS is ended now through DOS, which returns here once more.
    incb returns
    cmpb $1, returns
    jne ended
    jnc started
    movw %ax, report
    jmp writeReport
started:
    movb $0x51, %ah
    int $0x21
    movw %cs, %ax
    cmpw %ax, %bx
    jne 1f
    movb $1, report + 4
1:  movb $0x4D, %ah
    int $0x21
    movw %ax, report + 2

writeReport:
    movb $0x3C, %ah
    xorw %cx, %cx
    movw $reportFile, %dx
    int $0x21
    jc failed
    xchgw %ax, %bx
    movb $0x40, %ah
    movw $kReportBytes, %cx
    movw $report, %dx
    int $0x21
    jc failed
    movb $0x3E, %ah
    int $0x21
ended:
    movw $0x4C00, %ax
    int $0x21
failed:
    movw $0x4C01, %ax
    int $0x21

# The next blank-separated word from SI (below BX) into DI, ended by 00h; ZF set when there is none.
nextWord:
    cmpw %bx, %si
    jae 2f
    cmpb $0x20, (%si)
    jne 2f
    incw %si
    jmp nextWord
2:  movw %di, %dx
3:  cmpw %bx, %si
    jae 4f
    lodsb
    cmpb $0x20, %al
    je 4f
    stosb
    jmp 3b
4:  cmpw %dx, %di
    movb $0, (%di)
    ret

    .section .data.rawexec,"aw",@progbits
savedStackPointer:
    .word 0
returns:
    .byte 0
    .balign 2
report:
    .word 0, 0, 0
# The EXEC parameter block: environment (0: a copy of ours), command tail, the two FCBs.
parameters:
    .word 0, childTail, 0, kFirstFcb, 0, kSecondFcb, 0
childTail:
    .fill kTailAreaBytes, 1, 0
tailFile:
    .fill 80, 1, 0
errorFile:
    .fill 80, 1, 0
reportFile:
    .fill 80, 1, 0
program:
    .fill 80, 1, 0
    .arch generic32
    .code16gcc
)");
