// What the DOS program changed of the machine and found at start, and the guards of its end path:
// the bottom of the platform, written by the start-up and the handlers, read by the ends.
#pragma once

#include <cstdint>

#include "dosfile/dos_interface.h"
#include "platform/fatal_error.h"

// An interrupt vector as found at start; `saved` once the program has replaced it.
struct SavedVector {
    std::uint16_t offset;
    std::uint16_t segment;
    bool saved;
};

// The vectors the program replaces.
inline constexpr std::uint8_t kReplacedVectors[] = {kDivideErrorInterrupt, kOverflowInterrupt,
                                                    kCriticalErrorInterrupt};
inline constexpr unsigned kReplacedVectorCount = sizeof kReplacedVectors;

struct MachineState {
    // Put back at every end, each only once it has been changed.
    SavedVector vectors[kReplacedVectorCount];
    bool breakStateSaved;
    std::uint8_t savedBreakState;

    // The start-up's facts. `dosVersion` has the major number in the high byte, the minor in the low,
    // so that versions compare as numbers (3.10 is 030Ah).
    std::uint16_t programSegmentPrefix;
    std::uint16_t dosVersion;
    bool inputIsConsole;
    bool outputIsConsole;

    // The end path's guards. `ending`: an end has begun (a fatal report or the closing steps), so a
    // critical error raised by it is answered without a report of its own. `errorPending`: the
    // critical-error handler has noted `pendingMessage` (and `resetPending`, a disk reset owed) for
    // the check after the interrupt. `errorsIgnored`: the disk reset after a refused critical error
    // runs, whose own error is answered and forgotten, as nothing is left to abandon.
    bool ending;
    bool errorPending;
    bool resetPending;
    bool errorsIgnored;
    FatalMessage pendingMessage;
};

// Zero at entry: the entry code clears .bss before anything else runs.
extern MachineState machineState;

inline bool StandardInputIsConsole() { return machineState.inputIsConsole; }
inline bool StandardOutputIsConsole() { return machineState.outputIsConsole; }
inline std::uint16_t ProgramSegmentPrefix() { return machineState.programSegmentPrefix; }
inline std::uint16_t DosVersion() { return machineState.dosVersion; }
inline std::uint8_t DosMajorVersion() { return static_cast<std::uint8_t>(machineState.dosVersion >> 8); }
