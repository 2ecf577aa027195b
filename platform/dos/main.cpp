// AUTHEN.EXE: after the platform start-up, the check run, which ends the program.
#include "check/check_run.h"
#include "platform/dos/program_start.h"

void DosMain() { CheckRun(); }
