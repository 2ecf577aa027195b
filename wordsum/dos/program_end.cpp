// WORDSUM.EXE's ends: its own ends give their exit code; every other one, inside the file calls or
// after a fatal error report, follows a failure and gives errorlevel 1. Apart from the checker's
// platform sources, whose program has ends of its own.
#include "platform/program_end.h"

#include "platform/dos/closing_steps.h"
#include "platform/dos/program_end.h"

namespace {

constexpr std::uint8_t kFailed = 1;

}  // namespace

const char kModuleName[] = "WORDSUM";

void EndProgram() { TakeClosingSteps(false, kFailed); }

void EndProgramWithExitCode(std::uint8_t exitCode) { TakeClosingSteps(false, exitCode); }

void EndAfterFatalReport(bool keyPrompt) { TakeClosingSteps(keyPrompt, kFailed); }
