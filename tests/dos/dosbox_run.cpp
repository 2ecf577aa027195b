// RunInDosbox over run_dosbox.sh, and the screen dump's reader.
#include "tests/dos/dosbox_run.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/program_run.h"

namespace {

// Only bytes 0 to 5 of the header are read below; 6 and 7 are skipped, and the cells start at
// offset 8.
constexpr int kDumpHeaderSize = 8;

// The DOS programs of `from`, in `to`, which every user may read.
void CopyPrograms(const std::string& from, const TempFolder& to) {
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
        if (entry.path().extension() == ".EXE") {
            std::filesystem::copy_file(entry.path(), to / entry.path().filename().string());
        }
    }
    chmod(to.path().c_str(), 0755);
}

}  // namespace

bool RunBatchThroughDriver(const std::string& folder, const std::string& batch,
                           std::vector<std::string> arguments) {
    const std::string batchPath = folder + "/T.BAT";
    WriteFileBytes(batchPath, batch);
    std::vector<char*> argv;
    // The pointers lead into this function's own copy of the strings, so `arguments` must not
    // change before execv has used them.
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The driver holds the emulator to its time limit; stdin from /dev/null keeps it off the terminal.
    const pid_t pid = fork();
    // The child leaves through _exit, so that it neither flushes output buffers inherited from the
    // parent nor runs the parent's exit handlers. 126 and 127 both reach the caller as false.
    if (pid == 0) {
        if (freopen("/dev/null", "r", stdin) == nullptr) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // The batch goes only after the wait, since the emulator reads it while it runs.
    unlink(batchPath.c_str());
    // A driver killed by a signal counts as a failure, as does any status other than 0.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool RunInDosbox(const std::string& folder, const std::vector<std::string>& commands,
                 const DosboxOptions& options) {
    std::string batch = "@echo off\r\ncls\r\n";
    for (const std::string& command : commands) batch += command + "\r\n";

    if (options.unprivileged) {
        // The batch goes in first: once drive C: is read-only, only root could still put it there.
        WriteFileBytes(folder + "/T.BAT", batch);
        chmod(folder.c_str(), options.readOnlyDriveC ? 0555 : 0777);
        if (!options.driveD.empty()) chmod(options.driveD.c_str(), 0777);
    }

    // Unprivileged, DOSBox reaches the build's DOS programs only where every user may, and the build
    // folder may lie below one that only its owner can enter: it gets a copy of the programs.
    const TempFolder programs;
    // Both folders are declared outside the branch below so that they exist until the driver has
    // returned.
    const TempFolder helpers;
    std::string programFolder = AUTHEN_DOS_DIR;
    std::string helperFolder = AUTHEN_DOS_TEST_DIR;
    if (options.unprivileged) {
        CopyPrograms(AUTHEN_DOS_DIR, programs);
        CopyPrograms(AUTHEN_DOS_TEST_DIR, helpers);
        programFolder = programs.path();
        helperFolder = helpers.path();
    }

    std::vector<std::string> arguments = {AUTHEN_RUN_DOSBOX};
    if (options.unprivileged) arguments.push_back("--unprivileged");
    arguments.push_back(folder);
    arguments.push_back("E=" + programFolder);
    arguments.push_back("F=" + helperFolder);
    if (!options.driveD.empty()) arguments.push_back("D=" + options.driveD);
    for (std::size_t i = 0; i < options.cdRoms.size(); ++i) {
        // Letters follow the index: the first folder becomes H:cdrom=, the second I:cdrom=.
        arguments.push_back(std::string(1, static_cast<char>('H' + i)) + ":cdrom=" + options.cdRoms[i]);
    }
    const bool ended = RunBatchThroughDriver(folder, batch, arguments);
    // This gives the owner write access again after a read-only run and closes the folder to other
    // users.
    if (options.unprivileged) chmod(folder.c_str(), 0700);
    return ended;
}

bool CanRunUnprivileged(std::string& why) {
    // A user other than root is unprivileged already and needs no further tool.
    if (geteuid() != 0) return true;
    if (system("command -v setpriv >/dev/null 2>&1") != 0) {
        why = "setpriv is not installed: DOSBox as root ignores read-only files";
        return false;
    }
    return true;
}

unsigned char DosScreen::Character(int row, int column) const {
    // A cell takes two bytes, the character first: with 80 columns, row 1, column 2 lies at 2 *
    // (80 + 2) = 164 and its attribute at 165. An index past the cells throws.
    return static_cast<unsigned char>(cells.at(2 * (row * columns + column)));
}

unsigned char DosScreen::Attribute(int row, int column) const {
    return static_cast<unsigned char>(cells.at(2 * (row * columns + column) + 1));
}

std::string DosScreen::Line(int row) const {
    std::string text;
    for (int column = 0; column < columns; ++column) {
        const unsigned char c = Character(row, column);
        text += c == 0 ? ' ' : static_cast<char>(c);
    }
    return text;
}

std::string DosScreen::Text(int row) const {
    const std::string text = Line(row);
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the result is empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

bool DosScreen::Shows(const std::string& text) const {
    for (int row = 0; row < rows; ++row) {
        // Rows are searched one at a time, so text that wraps onto the next row is not found.
        if (Line(row).find(text) != std::string::npos) return true;
    }
    return false;
}

std::optional<DosScreen> ReadScreenDump(const std::string& path) {
    const std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes || bytes->size() < kDumpHeaderSize) return std::nullopt;
    // Without the cast, a byte from 80h up would turn negative where char is signed.
    const auto header = [&](int i) { return static_cast<unsigned char>((*bytes)[i]); };
    DosScreen screen;
    screen.columns = header(0);
    screen.rows = header(1);
    screen.cursorColumn = header(2);
    screen.cursorRow = header(3);
    screen.videoMode = header(4);
    screen.keysWaiting = header(5);
    screen.cells = bytes->substr(kDumpHeaderSize);
    // The size must match exactly: 80 by 25 needs 4000 bytes after the header, so a truncated dump
    // gives no screen, and Character and Attribute stay within `cells` for every row and column in
    // range.
    if (screen.cells.size() != static_cast<std::size_t>(2 * screen.columns * screen.rows))
        return std::nullopt;
    return screen;
}
