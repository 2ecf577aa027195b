// The ends of the DOS checker as a parent of ours sees them: started through EXECSNAP as the calling
// product starts it, each end (every file passing with Ctrl-Break checking on and off, the launch
// notice, a missing file, the fatal report) must leave the interrupt vector table, Ctrl-Break
// checking, the largest free memory block and the memory control block chain as they were, and
// give the parent a normal end with exit code 0.
#pragma once

#include <string>

#include "tests/dos/dos_fixtures.h"

// Runs every end in one run of `run`, EXECSNAP and the checker named as a batch line names them.
void ExpectEveryEndThroughExecLeavesTheMachineAsFound(const DosRunner& run, const std::string& execSnap,
                                                      const std::string& checker);
