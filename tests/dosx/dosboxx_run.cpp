// RunInDosboxX over run_dosboxx.js.
#include "tests/dosx/dosboxx_run.h"

#include <unistd.h>

#include <filesystem>

#include "tests/dos/dosbox_run.h"
#include "tests/program_run.h"

// Probes for node and the emulators package, and turns a list of DOS commands into one batch text
// that RunBatchThroughDriver hands to node together with the driver script. The probe names only
// the first thing it finds missing. The runners do not call it themselves, so a test has to ask it
// before it runs anything.
bool DosboxXAvailable(std::string& why) {
    if (std::string(AUTHEN_NODE).empty() || access(AUTHEN_NODE, X_OK) != 0) {
        why = "node is not installed (make test installs it: apt-get install nodejs npm)";
        return false;
    }
    if (!std::filesystem::exists(std::string(AUTHEN_EMULATORS_DIST) + "/emulators.js")) {
        why = "the npm package emulators is not installed in " AUTHEN_EMULATORS_DIST
              " (make test installs it: scripts/install-node-packages)";
        return false;
    }
    return true;
}

bool RunInDosboxX(const std::string& folder, const std::vector<std::string>& commands,
                  const std::string& cpuType) {
    // No "cls": the shell's own console output can crash DOSBox-X (see run_dosboxx.js).
    std::string batch = "@echo off\r\n";
    for (const std::string& command : commands) batch += command + "\r\n";
    // The arguments after the script go by position: the package's folder, the processor, the
    // folder to run in, then drives E: and F: as letter=folder.
    return RunBatchThroughDriver(
        folder, batch,
        {AUTHEN_NODE, AUTHEN_RUN_DOSBOXX, AUTHEN_EMULATORS_DIST, cpuType, folder,
         std::string("E=") + AUTHEN_DOS_DIR, std::string("F=") + AUTHEN_DOS_TEST_DIR});
}

bool RunOnDosboxX386(const std::string& folder, const std::vector<std::string>& commands) {
    return RunInDosboxX(folder, commands, kCpu386);
}
