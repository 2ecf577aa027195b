// DOS critical errors met by the DOS checker, raised by FAKE24 inside chosen INT 21h calls: the
// start-of-run removal of 314.159 takes one as a plain refusal and cuts the file instead, and the
// cut's open, write and close take one as the removal does, so the run goes on; the result file's
// open, and a support file's close, end with the full report and the message the error calls for.
//
// DOSBox raises no critical error itself, so FAKE24 stands in for DOS: it calls the checker's INT 24h
// handler from within the INT 21h call with the registers and stack that DOS gives, and answers 59h
// while the handler runs. What FAKE24 cannot show is DOS's own state around the call (its stack, the
// InDOS flag, a real driver's header) and what a real disk does after the reset.
#include <gtest/gtest.h>

#include "tests/dos/dos_fixtures.h"
#include "tests/report_place.h"

namespace {

constexpr char kFake24[] = "F:\\FAKE24";

// INT 21h calls of the checker that FAKE24 can fail.
constexpr char kRemoveFile[] = "4100";
constexpr char kOpenForWriting[] = "3D01";
constexpr char kWriteOfZeroBytes[] = "4000 0";
constexpr char kCloseFile[] = "3E00";
constexpr char kNoOtherCall[] = "";

// AH for the handler: a write to a disk's data area with fail, retry and ignore allowed; the same
// as DOS 2 gives it, without fail; and an error that is not a disk read or write.
constexpr char kDiskWrite[] = "3F";
constexpr char kDiskWriteWithoutFail[] = "37";
constexpr char kNotDisk[] = "B8";
// The driver's error codes in DI.
constexpr char kWriteProtected[] = "0";
constexpr char kNotReady[] = "2";
// Device header attributes.
constexpr char kBlockDevice[] = "0";
constexpr char kCharacterDevice[] = "8000";
// Extended errors of 59h.
constexpr char kWriteProtect[] = "13";
constexpr char kDriveNotReady[] = "15";
constexpr char kSharingViolation[] = "20";

// FAKE24.LOG: 'F', errors raised, the handler's last answer, disk resets after the first error.
constexpr char kFail = 3;
constexpr char kNeverReturned = static_cast<char>(0xEE);

struct CriticalCase {
    const char* name;
    const char* call;
    const char* secondCall;
    const char* ah;
    const char* di;
    const char* attributes;
    const char* extendedError;
    bool fileTwoDamaged;                // a listing failure: the run writes no result file
    int linesShown;                     // report lines before the end
    std::optional<std::string> report;  // the full report after the lines; none: the run went on
    std::optional<std::string> result;  // 314.159 afterwards, where "0\r\n" stood before the run
    char raised;
    char answer;
    char resets;
    const char* dosVersion = nullptr;  // as "ver set" takes it; none: DOSBox's own
};

// The demo release's listing lines, as redirected output gives them.
std::string ListingLines(int count, bool fileTwoDamaged) {
    std::string lines;
    for (int j = 1; j <= count; ++j) {
        lines += SupportName(j) + (fileTwoDamaged && j == 2 ? "... Checksum failed." : "... Authenticated") +
                 "\r\n";
    }
    return lines;
}

void PrintTo(const CriticalCase& param, std::ostream* out) { *out << param.name; }

class CriticalErrorDos : public testing::TestWithParam<CriticalCase> {};

TEST_P(CriticalErrorDos, RunGoesOnOrEndsWithItsReport) {
    const CriticalCase& entry = GetParam();
    TempFolder folder;
    std::vector<Preparation> preparations = {EarlierResult(kZero)};
    if (entry.fileTwoDamaged) preparations.push_back(Damaged(2));
    CopyRelease(AUTHEN_DEMO_RELEASE_DIR, folder.path(), preparations);
    const std::string fake = std::string(kFake24) + " " + entry.call + " " + entry.ah + " " + entry.di + " " +
                             entry.attributes + " " + entry.extendedError + " " + entry.secondCall;
    std::vector<std::string> commands = {fake, Redirected(kDosChecker, "L<NUL"),
                                         std::string(kFake24) + " LOG"};
    if (entry.dosVersion) commands.insert(commands.begin(), std::string("ver set ") + entry.dosVersion);
    ASSERT_TRUE(RunInDosbox(folder.path(), commands)) << "DOSBox did not end within its time limit";

    const std::string output = ReadFileBytes(folder / "OUT.TXT").value_or("<none>");
    EXPECT_EQ(WithPlacesMasked(output), ListingLines(entry.linesShown, entry.fileTwoDamaged) +
                                            (entry.report ? FullReportMasked(*entry.report) : ""));
    EXPECT_EQ(ReadFileBytes(folder / "314.159"), entry.result);
    EXPECT_EQ(ReadFileBytes(folder / "FAKE24.LOG"),
              std::string({'F', entry.raised, entry.answer, entry.resets}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CriticalErrorDos,
    testing::Values(
        // The removal: refused, so the old file is cut, which the listing failure then shows; where
        // every file passes the result file replaces it.
        CriticalCase{"RemovalOnAWriteProtectedDiskIsRefusedAfterAReset", kRemoveFile, kNoOtherCall,
                     kDiskWrite, kWriteProtected, kBlockDevice, kWriteProtect, false, 5, std::nullopt,
                     kMinusOne, 1, kFail, 1},
        CriticalCase{"RemovalRefusedCutsTheEarlierFile", kRemoveFile, kNoOtherCall, kDiskWrite,
                     kWriteProtected, kBlockDevice, kWriteProtect, true, 5, std::nullopt, "", 1, kFail, 1},
        CriticalCase{"RemovalOnADriveNotReadyWithoutFailGoesBackToTheProgram", kRemoveFile, kNoOtherCall,
                     kDiskWriteWithoutFail, kNotReady, kBlockDevice, kDriveNotReady, false, 5, std::nullopt,
                     kMinusOne, 1, kNeverReturned, 0},
        // Back in the program, the removal must read as refused too, or the old file would stand.
        CriticalCase{"RemovalGoneBackToTheProgramCutsTheEarlierFile", kRemoveFile, kNoOtherCall,
                     kDiskWriteWithoutFail, kNotReady, kBlockDevice, kDriveNotReady, true, 5, std::nullopt,
                     "", 1, kNeverReturned, 0},
        // The cut's own calls, each refused as the removal is, before any file is checked: the run
        // goes on to the result file, whose open or cut meets the error again and ends the run.
        CriticalCase{"CutsOpenIsRefusedLikeTheRemoval", kRemoveFile, kOpenForWriting, kDiskWrite,
                     kWriteProtected, kBlockDevice, kWriteProtect, false, 5, "Permission denied", kZero, 3,
                     kFail, 3},
        CriticalCase{"CutsWriteIsRefusedLikeTheRemoval", kRemoveFile, kWriteOfZeroBytes, kDiskWrite,
                     kWriteProtected, kBlockDevice, kWriteProtect, false, 5, "Permission denied", kZero, 3,
                     kFail, 3},
        // The first support file's close then meets the error and ends the run before its line.
        CriticalCase{"CutsCloseIsRefusedLikeTheRemoval", kRemoveFile, kCloseFile, kDiskWrite, kWriteProtected,
                     kBlockDevice, kWriteProtect, false, 0, "Permission denied", "", 3, kFail, 3},
        // The result file's open: the removal went through, so no 314.159 is left.
        CriticalCase{"OpenOnAWriteProtectedDiskEndsAfterAReset", kOpenForWriting, kNoOtherCall, kDiskWrite,
                     kWriteProtected, kBlockDevice, kWriteProtect, false, 5, "Permission denied",
                     std::nullopt, 1, kFail, 1},
        CriticalCase{"OpenMeetingASharingViolationNeedsNoReset", kOpenForWriting, kNoOtherCall, kDiskWrite,
                     kWriteProtected, kBlockDevice, kSharingViolation, false, 5, "Permission denied",
                     std::nullopt, 1, kFail, 0},
        // DOS 3 has 59h already: the sharing violation outweighs the driver's "not ready".
        CriticalCase{"OpenMeetingASharingViolationUnderDos3", kOpenForWriting, kNoOtherCall, kDiskWrite,
                     kNotReady, kBlockDevice, kSharingViolation, false, 5, "Permission denied", std::nullopt,
                     1, kFail, 0, "3 30"},
        CriticalCase{"OpenOnACharacterDeviceNotReadyTimesOut", kOpenForWriting, kNoOtherCall, kNotDisk,
                     kNotReady, kCharacterDevice, kDriveNotReady, false, 5, "Device timeout", std::nullopt, 1,
                     kFail, 0},
        CriticalCase{"OpenOnADiskDriveNotReady", kOpenForWriting, kNoOtherCall, kDiskWrite, kNotReady,
                     kCharacterDevice, kDriveNotReady, false, 5, "Disk not ready", std::nullopt, 1, kFail,
                     0}),
    [](const testing::TestParamInfo<CriticalCase>& param) { return std::string(param.param.name); });

}  // namespace
