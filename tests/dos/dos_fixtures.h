// The checker side by side: the host program and the DOS program in DOSBox over identical copies of a
// release, each with standard output redirected to a file.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/dos/dosbox_run.h"
#include "tests/program_run.h"
#include "tests/report_place.h"

struct Checker {
    const char* host;     // path of the host program
    const char* dos;      // its DOS twin, as a batch line names it
    const char* release;  // the release its tables were built from
};

inline const Checker kDemoChecker{AUTHEN_DEMO_CHECKER, kDosChecker, AUTHEN_DEMO_RELEASE_DIR};
inline const Checker kTestReleaseChecker{AUTHEN_TEST_CHECKER, kDosTestChecker, AUTHEN_TEST_RELEASE_DIR};

inline const std::string kMinusOne = "-1\r\n";
inline const std::string kZero = "0\r\n";

// The file in `folder` that DOS opens as support file j (1 to 5): DOS names match in any case.
std::string SupportFile(const std::string& folder, int j);
// Names as the tables hold them, j from 1 to 5.
std::string SupportName(int j);

// `size` bytes cycling through 251 values from `start`, so that a misplaced byte changes a sum.
std::string CyclingBytes(std::size_t size, unsigned start);

// A change to a fresh copy of the release before the run.
using Preparation = std::function<void(const std::string& folder)>;
Preparation Damaged(int j);
Preparation Missing(int j);
Preparation Replaced(int j, const std::string& bytes);
Preparation EarlierResult(const std::string& bytes);

// Copies the release's files into `folder` and applies the preparations in order.
void CopyRelease(const std::string& release, const std::string& folder,
                 const std::vector<Preparation>& preparations = {});

// Runs a host checker in `folder` with `tail` as its one argument (none when empty).
ProgramRun RunHostChecker(const std::string& program, const std::string& tail, const std::string& folder);

struct OutcomeCase {
    std::string label;
    std::string tail;  // the command tail, without the blank DOS puts before it
    std::vector<Preparation> preparations;
    std::optional<std::string> result;  // what 314.159 holds afterwards
};

struct SideBySide {
    int hostExitCode = -1;
    bool dosExitCodeZero = false;  // as the batch file's "if errorlevel 1" saw it
    std::string hostOutput;
    std::optional<std::string> hostResult;
    std::optional<std::string> dosOutput;  // OUT.TXT; none when the DOS run did not write it
    std::optional<std::string> dosResult;
};

// Runs the batch of `commands` in `folder` as drive C: with the build's DOS programs on E:; true when
// it ended within its time limit. RunBatchInDosbox: RunInDosbox with the default options.
using DosRunner = std::function<bool(const std::string& folder, const std::vector<std::string>& commands)>;
bool RunBatchInDosbox(const std::string& folder, const std::vector<std::string>& commands);

// Runs every case in its own folder: the host program directly, the DOS program in one run of `run`
// for all cases. `dosboxEnded` receives whether that run ended within its time limit.
std::vector<SideBySide> RunSideBySide(const Checker& checker, const std::vector<OutcomeCase>& cases,
                                      bool& dosboxEnded, const DosRunner& run = RunBatchInDosbox);

// The outcome cases that DOSBox and DOSBox-X each run side by side with the host: of the demo release
// (every mode, each kind of end, an earlier result replaced or removed) and of the test release,
// whose file sizes carry bytes over from one file's last piece to the next.
std::vector<OutcomeCase> DemoReleaseOutcomes();
std::vector<OutcomeCase> TestReleaseOutcomes();

// Expects every case to end with exit code 0 on both sides, with the same redirected output, byte for
// byte, and the same 314.159, which is the case's `result`.
void ExpectSameAsHost(const Checker& checker, const std::vector<OutcomeCase>& cases,
                      const DosRunner& run = RunBatchInDosbox);

// Expects WORDSUM.EXE to print the host wordsum's sums over files around the 1024-byte piece, taken
// in two orders (the files share one read buffer, so a sum can depend on those before); `wordsum` as
// a batch line names WORDSUM.EXE.
void ExpectWordsumSumsOfTheHost(const DosRunner& run = RunBatchInDosbox,
                                const std::string& wordsum = kDosWordsum);

// The batch line that runs `program` with `tail`, standard output to `output`.
std::string Redirected(const std::string& program, const std::string& tail,
                       const std::string& output = "OUT.TXT");

// The five "... Authenticated" lines of a listing run, as redirected output gives them.
std::string AuthenticatedLines();

// The batch line, right after a program's run, that marks an exit code other than 0 by making the
// folder `mark` (eight letters at most), and whether the mark is in `folder` afterwards.
std::string MarkNonZeroExit(const std::string& mark);
bool NonZeroExitMarked(const std::string& folder, const std::string& mark);
