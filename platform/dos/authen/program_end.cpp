// AUTHEN.EXE's ends: exit code 0 at every one, for the result file is its verdict. Apart from the
// platform sources, as each DOS program has ends of its own.
#include "platform/program_end.h"

#include "platform/dos/closing_steps.h"
#include "platform/dos/program_end.h"

const char kModuleName[] = "AUTHEN";

void EndProgram() { TakeClosingSteps(false, 0); }

void EndProgramWithExitCode(std::uint8_t exitCode) { TakeClosingSteps(false, exitCode); }

void EndAfterFatalReport(bool keyPrompt) { TakeClosingSteps(keyPrompt, 0); }
