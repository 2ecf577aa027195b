// The program's own handlers of INT 00h (divide error), 04h (overflow) and 24h (DOS critical error).
#pragma once

#include <cstdint>

// Saves the three vectors and points them at the program's handlers (program start).
void InstallInterruptHandlers();

// Puts back the vectors saved at start; does nothing for a vector not yet replaced (program end).
void RestoreInterruptHandlers();

// Called right after every interrupt the program issues, but those followed by RefuseCriticalError.
// When a critical error arose during it and the program is not already ending, takes the abandoned
// operation's steps (a disk reset after a write-protect error) and ends through the full fatal
// report with `callSite` as the place.
void EndOnCriticalError(std::uint16_t callSite);

// Called right after an interrupt whose critical error counts as one more refusal of the call: DOS
// has already been told to fail it; forgets the error after the disk reset that a write-protect
// error asks for. No report.
void RefuseCriticalError();
