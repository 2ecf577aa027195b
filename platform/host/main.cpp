// The host program authen: its own --help and --version, or the removal of an earlier verdict and the
// platform start-up, then the check run, which ends the program.
#include "check/check_run.h"
#include "platform/host/help_and_version.h"
#include "platform/host/program_start.h"
#include "platform/shared/sequential_file.h"

int main(int argc, char** argv) {
    if (AsksForHelpOrVersion(argc, argv)) {
        return AnswerHelpOrVersion(argv[1]);
    }
    // First of all, before the terminal library and anything else that could fail or crash in a
    // start-up that never reaches the check: an earlier run's verdict must not stand for this one,
    // and a run that writes none (a listing failure, a missing file, a read failure) must not leave
    // an old "-1" standing for it.
    RemoveOrEmptyDiskFile(kResultFileName);
    StartProgram(argc, argv);
    CheckRun();
}
