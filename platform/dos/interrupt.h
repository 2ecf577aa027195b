// The DOS side of the interrupt stub: the check that IssueInterrupt runs after every interrupt it
// issues.
#pragma once

#include <cstdint>

#include "dosfile/dos_interface.h"

// Run after every IssueInterrupt (`refused` false, `callSite` its caller's return address) and every
// IssueInterruptRefusingCriticalError (`refused` true). Until one is installed, nothing runs.
using CriticalErrorCheck = void (*)(std::uint16_t callSite, bool refused);

// Installed once by the start-up, before it hooks INT 24h.
void SetCriticalErrorCheck(CriticalErrorCheck check);
