// AUTHEN.EXE's main routine: after the platform start-up, the check run, which ends the program.
#include "check/check_run.h"
#include "platform/dos/dos_main.h"

void DosMain() { CheckRun(); }
