// The build's choices: sizes and code-generation knobs that are decisions, not facts of DOS. Every
// knob can be set from the compiler's command line (-DNAME=value); the values here are the defaults.
// A leaf header: it includes nothing, so the DOS target and the host read it alike.
#pragma once

// Marks the one hot loop of the run (the word sum of a piece) for a per-processor choice of code:
// on an x86-64 host with the GNU ifunc loader, an AVX2 version and the baseline one, picked once
// when the program loads. Empty everywhere else: the DOS target's code stays plain i386.
#if !defined(AUTHEN_HOT_LOOP_CLONES)
#if defined(__x86_64__) && defined(__linux__) && defined(__ELF__)
#define AUTHEN_HOT_LOOP_CLONES [[gnu::target_clones("avx2", "default")]]
#else
#define AUTHEN_HOT_LOOP_CLONES
#endif
#endif

// Host DOS layer: how many bytes of a file one read of the OS fetches ahead of the program's 1 KiB
// reads. It is all the memory the layer holds for reading, whatever the files' sizes. Fewer bytes
// mean more calls into the OS; more bytes no longer fit the processor's cache next to the program,
// and the copy out of them then goes to memory.
#if !defined(AUTHEN_READ_AHEAD_BYTES)
#define AUTHEN_READ_AHEAD_BYTES (256 * 1024)
#endif
