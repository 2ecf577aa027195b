// What only a real DOS kernel shows the DOS checker: a write-protected disk, whose driver raises
// INT 24h; a read-only 314.159, which DOS refuses to remove; a disk without a free cluster; a drive
// that stops being ready during the run. Where FAKE24's simulated critical errors reach the same case
// in DOSBox, the run here must end as that one does.
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "platform/configuration.h"
#include "tests/freedos/freedos_run.h"
#include "tests/report_place.h"

namespace fs = std::filesystem;

namespace {

constexpr char kKeyPrompt[] = "Hit any key to return to system";

// The demo release's listing lines as the screen shows them, the blank cell after each name.
std::string ScreenListing(int count) {
    std::string lines;
    for (int j = 1; j <= count; ++j) lines += SupportName(j) + " ... Authenticated\n";
    return lines;
}

// The screen's rows from the top down to the last that is not blank, each trimmed and ended by
// "\n", places masked.
std::string ScreenText(const DosScreen& screen) {
    std::string text;
    std::string blankRows;
    for (int row = 0; row < screen.rows; ++row) {
        const std::string line = screen.Text(row);
        if (line.empty()) {
            blankRows += "\n";
            continue;
        }
        text += blankRows + line + "\n";
        blankRows.clear();
    }
    return WithPlacesMasked(text);
}

// The full report as the screen shows it after `lines` listing lines, with the key prompt after it.
std::string ScreenReport(int lines, const std::string& message) {
    return ScreenListing(lines) + "\n" + message + " in module AUTHEN   at address " + kPlaceMask + "\n\n" +
           kKeyPrompt + "\n";
}

// A script that answers the key prompt with Enter and keeps the screen as it stood at the prompt.
// The prompt throws away the keys typed in its pause, so the key comes after it.
std::function<bool(QemuMonitor&)> AnswerKeyPrompt(std::string& screenAtPrompt) {
    return [&screenAtPrompt](QemuMonitor& machine) {
        if (!machine.WaitForText(kKeyPrompt, 30)) return false;
        const std::optional<DosScreen> screen = machine.Screen();
        if (!screen) return false;
        screenAtPrompt = ScreenText(*screen);
        return machine.WaitOutKeyPromptPause() && machine.Send("sendkey ret");
    };
}

// The screen at the key prompt of a listing run whose files are on the floppy drive, after the
// batch's `before` lines and the machine steps of `first`; nullopt when the run never got there.
std::optional<std::string> ListingScreenAtPrompt(const std::string& folder, FreeDosOptions options,
                                                 std::vector<std::string> before = {},
                                                 std::function<bool(QemuMonitor&)> first = nullptr) {
    std::string screen;
    const auto answer = AnswerKeyPrompt(screen);
    options.drive = CaseDrive::Floppy;
    options.script = [&](QemuMonitor& machine) { return (!first || first(machine)) && answer(machine); };
    before.push_back("cls");
    before.push_back(std::string(kFreeDosChecker) + " L");
    if (!RunInFreeDos(folder, before, options)) return std::nullopt;
    return screen;
}

struct WriteProtectCase {
    const char* name;
    std::optional<std::string> earlier;  // 314.159 before the run
};

void PrintTo(const WriteProtectCase& param, std::ostream* out) { *out << param.name; }

class WriteProtectedDisk : public testing::TestWithParam<WriteProtectCase> {};

// The start-of-run removal is refused through INT 24h and the run goes on to list every file; the
// result file's open (or create) then meets the error again and ends the run.
TEST_P(WriteProtectedDisk, ListsEveryFileThenEndsWithPermissionDeniedAndKeepsTheOldFile) {
    SKIP_WITHOUT_FREEDOS();
    TempFolder folder;
    CopyRelease(AUTHEN_DEMO_RELEASE_DIR, folder.path());
    if (GetParam().earlier) WriteFileBytes(folder / "314.159", *GetParam().earlier);
    FreeDosOptions options;
    options.writeProtected = true;
    EXPECT_EQ(ListingScreenAtPrompt(folder.path(), options), ScreenReport(5, "Permission denied"));
    EXPECT_EQ(ReadFileBytes(folder / "314.159"), GetParam().earlier);
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteProtectedDisk,
                         testing::Values(WriteProtectCase{"WithAnOldResultFile", kMinusOne},
                                         WriteProtectCase{"WithoutOne", std::nullopt}),
                         [](const testing::TestParamInfo<WriteProtectCase>& p) {
                             return std::string(p.param.name);
                         });

// FAKE24's twin of the write-protected disk on the kernel's own disk: the removal, and then the cut's
// open, refused through INT 24h as write-protected, on a disk that could be written.
TEST(CriticalErrorsFreeDos, Fake24AndAWriteProtectedDiskEndAlike) {
    SKIP_WITHOUT_FREEDOS();
    TempFolder folder;
    CopyRelease(AUTHEN_DEMO_RELEASE_DIR, folder.path(), {EarlierResult(kZero)});
    EXPECT_EQ(ListingScreenAtPrompt(folder.path(), {}, {"A:\\FAKE24 4100 3F 0 0 13 3D01"}),
              ScreenReport(5, "Permission denied"));
    EXPECT_EQ(ReadFileBytes(folder / "314.159"), kZero);
}

// DOS refuses to remove a read-only file, and to open it for writing: the run lists every file and
// ends with the report, and the file stays.
TEST(RealKernelFreeDos, ReadOnlyResultFileIsKeptAndEndsWithPathFileAccessError) {
    SKIP_WITHOUT_FREEDOS();
    TempFolder folder;
    CopyRelease(AUTHEN_DEMO_RELEASE_DIR, folder.path(), {EarlierResult(kZero)});
    FreeDosOptions options;
    options.readOnly = {"314.159"};
    ASSERT_TRUE(RunInFreeDos(folder.path(), {Redirected(kFreeDosChecker, "L")}, options));
    EXPECT_EQ(WithPlacesMasked(ReadFileBytes(folder / "OUT.TXT").value_or("<none>")),
              AuthenticatedLines() + FullReportMasked("Path/File access error"));
    EXPECT_EQ(ReadFileBytes(folder / "314.159"), kZero);
}

// Every file passes, but the verdict finds no room: "Disk full", and no result file holds a verdict
// (the create may leave an empty one).
TEST(RealKernelFreeDos, FullDiskEndsWithDiskFullAndLeavesNoVerdict) {
    SKIP_WITHOUT_FREEDOS();
    TempFolder folder;
    CopyRelease(AUTHEN_DEMO_RELEASE_DIR, folder.path());
    FreeDosOptions options;
    options.full = true;
    EXPECT_EQ(ListingScreenAtPrompt(folder.path(), options), ScreenReport(5, "Disk full"));
    EXPECT_EQ(ReadFileBytes(folder / "314.159").value_or(""), "");
}

// The batch waits on the support files' drive, the drive is taken out, and the run then meets the
// critical error of the kernel's floppy driver: a general failure, so "Device I/O error".
TEST(RealKernelFreeDos, DriveThatIsNoLongerReadyEndsWithDeviceIoError) {
    SKIP_WITHOUT_FREEDOS();
    TempFolder folder;
    CopyRelease(AUTHEN_DEMO_RELEASE_DIR, folder.path());
    const auto ejectAtThePause = [](QemuMonitor& machine) {
        return machine.WaitForText("Press any key", 30) && machine.Send("eject -f floppy1") &&
               machine.Send("sendkey ret");
    };
    EXPECT_EQ(ListingScreenAtPrompt(folder.path(), {}, {"pause"}, ejectAtThePause),
              ScreenReport(0, "Device I/O error"));
}

}  // namespace
