// AUTHEN.EXE's main routine: after the platform start-up, the removal of an earlier verdict, then the
// check run, which ends the program.
#include "check/check_run.h"
#include "platform/dos/dos_main.h"
#include "platform/shared/sequential_file.h"

void DosMain() {
    // Here and not earlier: a write-protected disk raises a critical error, which needs the start's
    // handlers. A start that failed before this (DOS too old, too little memory) leaves the old file.
    RemoveOrEmptyDiskFile(kResultFileName);
    CheckRun();
}
