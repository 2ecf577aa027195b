// SCRDMP86: SCRDUMP for every processor from the 8086 on, for machines where the compiled helper
// cannot run. It writes the text screen to SCREEN.DMP in SCRDUMP's form (header: columns, rows,
// cursor column, cursor row, video mode, keys waiting, two 00h; then the cells of the active page),
// without SCRDUMP's name argument and wait for timer ticks. 8086 instructions only.
asm(R"(
    .section .crt0,"ax",@progbits
    .code16
    .set kBiosData, 0x40
    .set kVideoMode, 0x49
    .set kColumns, 0x4A
    .set kPageOffset, 0x4E
    .set kCursorOfPage0, 0x50
    .set kKeyBufferHead, 0x1A
    .set kKeyBufferTail, 0x1C
    .set kKeyBufferStart, 0x80
    .set kKeyBufferEnd, 0x82
    .set kLastRow, 0x84
    .set kRowsBeforeEga, 25
    .set kMonochromeMode, 7
    .set kMonochromeText, 0xB000
    .set kColourText, 0xB800
    .set kHeaderSize, 8
    .set kCreateFile, 0x3C
    .set kWriteHandle, 0x40
    .set kCloseHandle, 0x3E
    .set kEnd, 0x4C
    .globl _start
_start:
    cld
    movw $kBiosData, %ax
    movw %ax, %es
    movb %es:kColumns, %al
    movb %al, header
    movb %es:kLastRow, %al
    incb %al
    cmpb $1, %al
    jne 1f
    movb $kRowsBeforeEga, %al
1:  movb %al, header + 1
    movw %es:kCursorOfPage0, %ax
    movw %ax, header + 2
    movb %es:kVideoMode, %al
    movb %al, header + 4
    movw %es:kKeyBufferTail, %ax
    subw %es:kKeyBufferHead, %ax
    jae 2f
    addw %es:kKeyBufferEnd, %ax
    subw %es:kKeyBufferStart, %ax
2:  shrw $1, %ax
    movb %al, header + 5

    movb $kCreateFile, %ah
    xorw %cx, %cx
    movw $name, %dx
    int $0x21
    jc 4f
    xchgw %ax, %bx
    movb $kWriteHandle, %ah
    movw $kHeaderSize, %cx
    movw $header, %dx
    int $0x21

    movb header, %al
    mulb header + 1
    shlw $1, %ax
    xchgw %ax, %cx
    movw %es:kPageOffset, %dx
    movw $kColourText, %ax
    cmpb $kMonochromeMode, header + 4
    jne 3f
    movw $kMonochromeText, %ax
3:  pushw %ds
    movw %ax, %ds
    movb $kWriteHandle, %ah
    int $0x21
    popw %ds
    movb $kCloseHandle, %ah
    int $0x21
    movw $(kEnd << 8), %ax
    int $0x21
4:  movw $(kEnd << 8 | 1), %ax
    int $0x21

    .section .data.scrdmp86,"aw",@progbits
name:
    .asciz "SCREEN.DMP"
header:
    .byte 0, 0, 0, 0, 0, 0, 0, 0
    .code16gcc
)");
