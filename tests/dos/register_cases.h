// The files between the register test and INTCALL.EXE: the cases it runs through CallInterrupt and
// what each one saw. Both sides compile this header, so the layouts are one.
#pragma once

#include <cstdint>

#include "dosfile/dos_interface.h"

// The interrupt INTCALL hooks for the run: one of the vectors left to user programs.
inline constexpr std::uint8_t kTestInterrupt = 0x60;
inline constexpr int kMaxRegisterCases = 8;

struct CallerRegisters {
    std::uint32_t esi;
    std::uint32_t edi;
    std::uint32_t ebp;
};

// CASES.BIN holds these one after another.
struct RegisterCase {
    DosRegisters request;    // handed to CallInterrupt
    DosRegisters answer;     // what the handler returns: every register, flags through its IRET frame
    CallerRegisters caller;  // the caller's own registers while it calls CallInterrupt
};

// SEEN.BIN: the data segment (the word before the first outcome), then two of these per case: through
// CallInterrupt, then straight into IssueInterrupt.
struct RegisterOutcome {
    DosRegisters seen;    // as the handler found them, flags from its IRET frame
    DosRegisters result;  // the record CallInterrupt filled
    CallerRegisters callerAfter;
    std::uint16_t callerDsAfter;
    std::uint16_t callerEsAfter;
    std::uint16_t callerFlagsBefore;
    std::uint16_t callerFlagsAfter;
};

static_assert(sizeof(RegisterCase) == 52, "no padding: the file layout is the struct");
static_assert(sizeof(RegisterOutcome) == 60, "no padding: the file layout is the struct");
