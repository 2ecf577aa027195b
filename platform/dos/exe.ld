/* Tiny-model MZ .EXE: the image runs at PSP:0100h with CS = DS = ES = SS = PSP. */
ENTRY(_start)
SECTIONS
{
  .mzhdr 0 : AT(0)
  {
    SHORT(0x5A4D)                        /* "MZ" */
    SHORT(__file_size % 512)             /* bytes in the last page */
    SHORT((__file_size + 511) / 512)     /* 512-byte pages in the file */
    SHORT(0)                             /* relocations */
    SHORT(2)                             /* header paragraphs (32 bytes) */
    SHORT(__extra_paras)                 /* min extra paragraphs (.bss and stack) */
    SHORT(__extra_paras)                 /* max extra paragraphs */
    SHORT(0xFFF0)                        /* SS = load segment - 10h = PSP */
    SHORT(__stack_top)                   /* SP */
    SHORT(0)                             /* checksum */
    SHORT(0x0100)                        /* IP */
    SHORT(0xFFF0)                        /* CS = load segment - 10h = PSP */
    SHORT(0x001C)                        /* relocation table offset */
    SHORT(0)                             /* overlay */
    LONG(0)                              /* pads the header to 32 bytes */
  }
  .text 0x100 : AT(0x20)
  {
    KEEP(*(.crt0))
    *(.text .text.*)
    *(.rodata .rodata.*)
    *(.data .data.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
    __fini_array_start = .;
    KEEP(*(.fini_array .fini_array.*))
    __fini_array_end = .;
    . = ALIGN(16);
  }
  __image_end = .;
  /* Module data whose address goes to DOS lives with .bss: the start-up zeroes both. */
  .bss (NOLOAD) :
  {
    __bss_start = .;
    *(.bss .bss.*)
    *(authen_data)
    *(COMMON)
    . = ALIGN(16);
    __bss_end = .;
    /* The stack (platform/dos/program_stack.cpp), not cleared: the start-up runs on it. */
    KEEP(*(authen_stack))
    __stack_top = .;
  }
  __file_size = 0x20 + (__image_end - 0x100);
  __extra_paras = (__stack_top - __image_end) / 16 + 1;
  /DISCARD/ : { *(.eh_frame*) *(.note*) *(.comment) }
  /* Made by GNU ld for every ELF link (the program is linked as ELF, where unreached sections are
     dropped, then copied out flat): empty here, as no code is position-independent. */
  /DISCARD/ : { *(.got .got.plt .igot.plt .iplt .rel.*) }
  ASSERT(__init_array_end == __init_array_start, "static constructors are never run: avoid them")
  ASSERT(__fini_array_end == __fini_array_start, "static destructors are never run: avoid them")
  ASSERT(__stack_top <= 0xFFF0, "code, data and stack exceed 64 KiB")
  /* Each program's file stays under the limit its build gives (--defsym=__file_size_limit=N; AUTHEN.EXE
     9216 bytes, 9 KiB): growing to it fails the link instead of passing unseen. */
  ASSERT(__file_size < __file_size_limit, "the program file has grown to its size limit or more")
}
