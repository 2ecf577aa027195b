// The target's raw software interrupt, under CallInterrupt and the platform's own DOS services.
#pragma once

#include <cstdint>

#include "dosfile/dos_interface.h"

// Loads every processor register from `loaded` exactly as given (segments already resolved, flags
// already masked), issues INT `number`, and stores all ten registers into `result` right after it
// returns. The caller's flags, DS, ES, SI, DI and BP are restored before this returns.
// DOS target: the real interrupt. Host target: the host DOS layer's current interrupt handler.
void IssueInterrupt(std::uint8_t number, const DosRegisters& loaded, DosRegisters& result);

// The form of IssueInterrupt and its variants, for code that takes one of them.
using IssueFunction = void (*)(std::uint8_t number, const DosRegisters& loaded, DosRegisters& result);

// As IssueInterrupt, for a call whose DOS critical error (INT 24h) is one more refusal: DOS is told to
// fail the call, so `result` carries the carry flag and an error code, and nothing is reported; a
// write-protect error still has DOS's disk buffers reset. The host DOS layer raises no critical errors.
void IssueInterruptRefusingCriticalError(std::uint8_t number, const DosRegisters& loaded,
                                         DosRegisters& result);
