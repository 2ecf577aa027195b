// The report of EXECSNAP.EXE, which starts a program through EXEC the way a calling product does
// and looks at the machine before and after it. Both EXECSNAP and its test compile this header, so
// the layout is one.
#pragma once

#include <cstdint>

inline constexpr int kInterruptVectors = 256;
inline constexpr int kMaxMemoryBlocks = 16;

// One DOS memory control block of the chain.
struct MemoryBlock {
    std::uint16_t segment;  // of the control block itself
    std::uint8_t type;      // 'M' or, for the last, 'Z'
    std::uint8_t unused;
    std::uint16_t owner;  // program segment prefix, 0 when free
    std::uint16_t paragraphs;
};

struct MachineSnapshot {
    std::uint8_t vectors[4 * kInterruptVectors];  // 0000:0000, offset and segment each
    std::uint8_t breakChecking;                   // INT 21h AX=3300h: DL
    std::uint8_t unused;
    std::uint16_t largestFreeBlock;  // paragraphs: BX of a refused INT 21h AH=48h for FFFFh
    std::uint16_t largestFreeError;  // its error code, 8 while the chain is sound
    std::uint16_t blockCount;        // of the chain from DOS's first block up to the last
    MemoryBlock blocks[kMaxMemoryBlocks];
};

// EXECSNAP's output file.
struct ExecReport {
    std::uint16_t execError;   // 0 when EXEC started the program, else DOS's error code
    std::uint16_t returnCode;  // INT 21h AH=4Dh afterwards: AH how the program ended, AL its exit code
    MachineSnapshot before;
    MachineSnapshot after;
};

static_assert(sizeof(MemoryBlock) == 8 && sizeof(ExecReport) == 4 + 2 * (1024 + 8 + 8 * kMaxMemoryBlocks),
              "no padding: the file layout is the struct");
