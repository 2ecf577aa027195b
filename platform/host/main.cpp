// The host program authen: its own --help and --version, or the platform start-up, then the check
// run, which ends the program.
#include "check/check_run.h"
#include "platform/host/help_and_version.h"
#include "platform/host/program_start.h"

int main(int argc, char** argv) {
    if (AsksForHelpOrVersion(argc, argv)) {
        return AnswerHelpOrVersion(argv[1]);
    }
    StartProgram(argc, argv);
    CheckRun();
}
