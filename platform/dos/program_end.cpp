// The checker's ends on DOS: exit code 0 at every one, for the result file is its verdict.
#include "platform/program_end.h"

#include "platform/dos/closing_steps.h"
#include "platform/dos/program_end.h"

void EndProgram() { TakeClosingSteps(false, 0); }

void EndProgramWithExitCode(std::uint8_t exitCode) { TakeClosingSteps(false, exitCode); }

void EndAfterFatalReport(bool keyPrompt) { TakeClosingSteps(keyPrompt, 0); }
