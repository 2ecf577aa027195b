// The build's choices: sizes and code-generation knobs that are decisions, not facts of DOS. Every
// knob but the two DOS stack sizes can be set from the compiler's command line (-DNAME=value); the
// values here are the defaults. The stack sizes are fixed here: the link's stack proof reads them
// from this file's text, so a -D of either fails the build rather than go unproved.
// A leaf header: it includes nothing, so the DOS target and the host read it alike.
#pragma once

// The word loop's vector forms (the word sum of a full piece): on x86 with SSE2, as every x86-64 has,
// the multiply-add form; on an x86-64 host beside it an AVX2 version, taken when the processor and
// the OS give AVX2. Both are off everywhere else, the DOS target included, which runs the plain loop.
#if !defined(AUTHEN_WORD_LOOP_SSE2)
#if defined(__SSE2__)
#define AUTHEN_WORD_LOOP_SSE2 1
#else
#define AUTHEN_WORD_LOOP_SSE2 0
#endif
#endif
#if !defined(AUTHEN_WORD_LOOP_AVX2)
#if AUTHEN_WORD_LOOP_SSE2 && defined(__x86_64__)
#define AUTHEN_WORD_LOOP_AVX2 1
#else
#define AUTHEN_WORD_LOOP_AVX2 0
#endif
#endif

// Both targets: the alignment of ReadBuffer. On the host the copy into it and the word loop over it
// start on a cache line; the DOS target keeps the 2 bytes of its words, since more would cost bytes
// of the data segment and buys nothing there. A hosted build is the host target.
#if !defined(AUTHEN_READ_BUFFER_ALIGNMENT)
#if __STDC_HOSTED__
#define AUTHEN_READ_BUFFER_ALIGNMENT 64
#else
#define AUTHEN_READ_BUFFER_ALIGNMENT 2
#endif
#endif

// Host DOS layer: how many bytes of a file one read of the OS fetches ahead of the program's 1 KiB
// reads. It is all the memory the layer holds for reading, whatever the files' sizes. Fewer bytes
// mean more calls into the OS; more bytes no longer fit the processor's cache next to the program,
// and the copy out of them then goes to memory.
#if !defined(AUTHEN_READ_AHEAD_BYTES)
#define AUTHEN_READ_AHEAD_BYTES (256 * 1024)
#endif

// DOS target, fixed (no -D): the program's stack, placed behind .bss by the linker script. Every
// link proves that the deepest chain leaves 256 bytes of it free and prints the figure
// (tools/dos_stack_check.cpp, which cmake/dos_program.cmake gives this value and the next, read from
// the lines below).
#if defined(AUTHEN_STACK_BYTES) || defined(AUTHEN_CRITICAL_ERROR_STACK_BYTES)
#error "The DOS stack sizes are set in platform/configuration.h only: the stack proof reads them there"
#endif
#define AUTHEN_STACK_BYTES 0x800

// DOS target, fixed (no -D): the stack the critical-error handler switches to, since DOS enters it on
// a stack of its own choice and size. The handler's compiled part asks DOS for the extended error
// there.
#define AUTHEN_CRITICAL_ERROR_STACK_BYTES 512

// Host DOS layer: handles in the handle table, as DOS with FILES=20. The first five are the
// standard devices; the rest are for files.
#if !defined(AUTHEN_HANDLE_SLOTS)
#define AUTHEN_HANDLE_SLOTS 20
#endif

// Both targets: the pause after the key prompt appears and before a key is taken, long enough that
// keys typed while the fatal report appeared are not taken as the answer. DOS counts it in BIOS
// timer ticks (18.2 a second).
#if !defined(AUTHEN_KEY_PROMPT_PAUSE_MS)
#define AUTHEN_KEY_PROMPT_PAUSE_MS 500
#endif

// Host console: text held in memory before it goes to the terminal in one write, and the screen
// size taken when the terminal does not tell its own.
#if !defined(AUTHEN_CONSOLE_BUFFER_BYTES)
#define AUTHEN_CONSOLE_BUFFER_BYTES 4096
#endif
#if !defined(AUTHEN_FALLBACK_SCREEN_COLUMNS)
#define AUTHEN_FALLBACK_SCREEN_COLUMNS 80
#endif
#if !defined(AUTHEN_FALLBACK_SCREEN_ROWS)
#define AUTHEN_FALLBACK_SCREEN_ROWS 25
#endif

// Both targets: the result file's name and write buffers, in the data segment where DOS reads them.
// A longer name is cut; a longer text goes out in several writes.
#if !defined(AUTHEN_SEQUENTIAL_NAME_BYTES)
#define AUTHEN_SEQUENTIAL_NAME_BYTES 80
#endif
#if !defined(AUTHEN_SEQUENTIAL_WRITE_BYTES)
#define AUTHEN_SEQUENTIAL_WRITE_BYTES 64
#endif
