// The host program authen: the platform start-up, then the check run, which ends the program.
#include "check/check_run.h"
#include "platform/host/program_start.h"

int main(int argc, char** argv) {
    StartProgram(argc, argv);
    CheckRun();
}
