// The target's software interrupt, under CallInterrupt and the platform's own DOS calls
// (platform/shared/dos_call.h), in three forms that differ only in what a DOS critical error (INT 24h)
// raised during the call does afterwards. The host DOS layer raises no critical errors, so there the
// three are one.
#pragma once

#include <cstdint>

#include "dosfile/dos_interface.h"

// Loads every processor register from `loaded` exactly as given (segments already resolved, flags
// already masked), issues INT `number`, and stores all ten registers into `result` right after it
// returns. The caller's flags, DS, ES, SI, DI and BP are restored before this returns.
// DOS target: the real interrupt. Host target: the host DOS layer's current interrupt handler.
// A critical error during the call ends the program through the full fatal error report, which names
// the caller's place.
void IssueInterrupt(std::uint8_t number, const DosRegisters& loaded, DosRegisters& result);

// As IssueInterrupt, for a call whose DOS critical error (INT 24h) is one more refusal: DOS is told to
// fail the call, so `result` carries the carry flag and an error code, and nothing is reported; a
// write-protect error still has DOS's disk buffers reset.
void IssueInterruptRefusingCriticalError(std::uint8_t number, const DosRegisters& loaded,
                                         DosRegisters& result);

// The interrupt alone, with nothing run after it: for the end path and the DOS handlers, which answer
// their own critical errors.
void IssueRawInterrupt(std::uint8_t number, const DosRegisters& loaded, DosRegisters& result);
