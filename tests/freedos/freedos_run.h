// DOS programs run on a real DOS kernel for the tests: FreeDOS (kernel and FreeCOM) booted in QEMU
// from a copy of a boot floppy, the twin of RunInDosbox. The floppy's copy is drive A: and holds the
// build's DOS programs and test helpers; the case's files are on drive C: (a small FAT hard disk) or
// on drive B: (a second floppy, which can be write-protected or taken out during the run).
// AUTOEXEC.BAT signals its start (QEMUSIG, through QEMU's debug console), runs the case's batch and
// then ends QEMU through its isa-debug-exit device; from the start on, the QEMU monitor presses keys,
// takes the disk out and reads the text screen while the batch runs.
#pragma once

#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/dos/dos_fixtures.h"
#include "tests/dos/dosbox_run.h"

// Commands of the build's DOS programs on drive A:, as a batch line names them.
inline constexpr char kFreeDosChecker[] = "A:\\AUTHEN";        // built from the demo release
inline constexpr char kFreeDosTestChecker[] = "A:\\TESTAUTH";  // built from the test release
inline constexpr char kFreeDosWordsum[] = "A:\\WORDSUM";

// Whether FreeDOS can run here: a boot floppy named at configure time (AUTHEN_FREEDOS_IMAGE), QEMU,
// mtools and mkfs.fat. `why` receives what is missing when not.
bool FreeDosAvailable(std::string& why);

// The first line of every FreeDOS test: skips it, saying why, where FreeDOS cannot run.
#define SKIP_WITHOUT_FREEDOS() \
    if (std::string why; !FreeDosAvailable(why)) GTEST_SKIP() << "FreeDOS tests skipped: " << why

// The running machine, as the case's script sees it through the QEMU monitor.
class QemuMonitor {
public:
    // `screenFile`: where QEMU may write the screen's bytes for Screen().
    QemuMonitor(int socket, std::string screenFile) : socket_(socket), screenFile_(std::move(screenFile)) {}
    // Sends one monitor command (`sendkey ctrl-c`, `eject -f floppy1`, ...) and waits for QEMU to
    // have carried it out; false when the monitor is gone.
    bool Send(const std::string& command);
    // The 80x25 text screen as it stands (characters and attributes; no cursor).
    std::optional<DosScreen> Screen();
    // Reads the screen until `ready` holds for it; false when `seconds` pass first.
    bool WaitForScreen(const std::function<bool(const DosScreen&)>& ready, double seconds);
    // Reads the screen until some row holds `text`; false when `seconds` pass first.
    bool WaitForText(const std::string& text, double seconds);
    // The BIOS tick count (0040:006Ch), the machine's own clock: under load the emulated machine
    // runs slower than the host's clock, so a wait for the guest is counted in its ticks.
    std::optional<std::uint32_t> BiosTicks();
    // Waits until `ticks` BIOS ticks have passed in the machine; false when `seconds` pass first.
    bool WaitForBiosTicks(std::uint32_t ticks, double seconds);
    // Waits out the key prompt's pause, which throws away the keys typed in it, counted twice over
    // in the machine's ticks; false when the machine is gone or stalls.
    bool WaitOutKeyPromptPause();
    // Reads what the monitor writes up to its next prompt; false when it is gone or silent for 10 s.
    bool ReadUntilPrompt();

private:
    int socket_;
    std::string screenFile_;
};

enum class CaseDrive {
    HardDisk,  // C:, sized for the folder's files
    Floppy,    // B:, 1.44 MB
};

struct FreeDosOptions {
    CaseDrive drive = CaseDrive::HardDisk;
    bool writeProtected = false;        // the floppy B: only, as its write-protect tab would
    bool full = false;                  // a filler file takes every free cluster left
    std::vector<std::string> readOnly;  // names in the drive's root that get the read-only attribute
    // Run while the batch runs, from the batch's start on; false fails the run. QEMU is stopped when
    // the script returns false or the time limit passes.
    std::function<bool(QemuMonitor&)> script;
    int timeLimitSeconds = 60;
};

// Boots FreeDOS with `folder`'s files and folders on the case drive and runs `commands` as
// AUTOEXEC.BAT does (after "@echo off", on the case drive's root; lines ending in CR LF). Afterwards
// `folder` holds what the drive holds, new, changed and removed files alike (names as DOS wrote
// them). True when the batch reached its end within the time limit and the script, if any, succeeded;
// otherwise the screen as the machine left it goes to standard error, for the test's log.
bool RunInFreeDos(const std::string& folder, const std::vector<std::string>& commands,
                  const FreeDosOptions& options = {});

// RunInFreeDos with the default options, as a DosRunner.
bool RunOnFreeDos(const std::string& folder, const std::vector<std::string>& commands);

// The fixtures' checkers as FreeDOS names them.
inline const Checker kFreeDosDemoChecker{AUTHEN_DEMO_CHECKER, kFreeDosChecker, AUTHEN_DEMO_RELEASE_DIR};
inline const Checker kFreeDosTestReleaseChecker{AUTHEN_TEST_CHECKER, kFreeDosTestChecker,
                                                AUTHEN_TEST_RELEASE_DIR};
