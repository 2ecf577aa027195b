// VERDICT.EXE's ends: its own end gives the verdict's errorlevel; every other one, inside a start-up
// that failed or after a fatal error report, gives 0, which a batch file reads as "not verified".
#include "platform/program_end.h"

#include "platform/dos/closing_steps.h"
#include "platform/dos/program_end.h"

namespace {

constexpr std::uint8_t kNoVerdict = 0;

}  // namespace

const char kModuleName[] = "VERDICT";

void EndProgram() { TakeClosingSteps(false, kNoVerdict); }

void EndProgramWithExitCode(std::uint8_t exitCode) { TakeClosingSteps(false, exitCode); }

void EndAfterFatalReport(bool keyPrompt) { TakeClosingSteps(keyPrompt, kNoVerdict); }
