// DOS programs run in DOSBox for the tests: a batch of commands in a folder that DOSBox mounts as
// drive C:, the build's shipping DOS programs on drive E:, its DOS test helpers on drive F:, and the
// screen as the dump helper saw it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Commands of the build's DOS programs, as a batch line names them.
inline constexpr char kDosChecker[] = "E:\\AUTHEN";        // built from the demo release
inline constexpr char kDosTestChecker[] = "F:\\TESTAUTH";  // built from the test release
inline constexpr char kDosWordsum[] = "E:\\WORDSUM";
inline constexpr char kScreenDump[] = "F:\\SCRDUMP";  // SCRDUMP [NAME], default SCREEN.DMP
inline constexpr char kPutKey[] = "F:\\PUTKEY";       // answers the next key prompt with Enter
inline constexpr char kNoMscdex[] = "F:\\NOMSCDEX";   // from now on, INT 2Fh answers as without MSCDEX
inline constexpr char kSetMode[] = "F:\\SETMODE";     // SETMODE N: video mode N through INT 10h

struct DosboxOptions {
    // As root, run DOSBox as nobody. The mounted folders are opened to every user for the run: drive
    // C: for reading and writing, or only for reading with `readOnlyDriveC`; drive D: for both.
    bool unprivileged = false;
    bool readOnlyDriveC = false;
    // A further folder mounted as drive D:, when not empty.
    std::string driveD;
    // Folders mounted as CD-ROM drives H:, I:, ... in this order (after the helpers on F: and the FAT
    // images from G:), which MSCDEX answers for.
    std::vector<std::string> cdRoms;
};

// Writes `batch` as T.BAT into `folder`, runs the emulator's driver command `arguments` (which holds
// the run to its time limit) with standard input from /dev/null, and removes T.BAT again. True when
// the driver ended with status 0.
bool RunBatchThroughDriver(const std::string& folder, const std::string& batch,
                           std::vector<std::string> arguments);

// Writes `commands` as T.BAT into `folder` (after "@echo off" and "cls", lines ending in CR LF), runs
// it in DOSBox under a time limit of 60 s and removes T.BAT again. True when DOSBox ended in time.
bool RunInDosbox(const std::string& folder, const std::vector<std::string>& commands,
                 const DosboxOptions& options = {});

// Whether DOSBox can run as an unprivileged user here; `why` receives the reason when not.
bool CanRunUnprivileged(std::string& why);

// The text screen written by SCRDUMP.
struct DosScreen {
    int columns = 0;
    int rows = 0;
    int cursorColumn = 0;  // 0-based, as the BIOS keeps it
    int cursorRow = 0;
    int videoMode = 0;
    int keysWaiting = 0;  // keys left in the BIOS keyboard buffer
    std::string cells;    // character, attribute; row by row

    unsigned char Character(int row, int column) const;
    unsigned char Attribute(int row, int column) const;
    // The row's characters, 00h shown as a blank, trailing blanks trimmed.
    std::string Text(int row) const;
    // The whole row, 00h shown as a blank.
    std::string Line(int row) const;
    // Whether some row's Line holds `text`.
    bool Shows(const std::string& text) const;
};

std::optional<DosScreen> ReadScreenDump(const std::string& path);
