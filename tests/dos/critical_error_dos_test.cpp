// DOS critical errors met by the DOS checker, raised by FAKE24 inside one INT 21h call: the
// start-of-run removal of 314.159 takes one as a plain refusal and the run goes on; the result file's
// open ends with the full report and the message the error calls for.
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
    const char* ah;
    const char* di;
    const char* attributes;
    const char* extendedError;
    std::optional<std::string> report;  // the full report after the listing; none: the run went on
    std::optional<std::string> result;  // 314.159 afterwards, where "0\r\n" stood before the run
    char answer;
    char resets;
};

void PrintTo(const CriticalCase& param, std::ostream* out) { *out << param.name; }

class CriticalErrorDos : public testing::TestWithParam<CriticalCase> {};

TEST_P(CriticalErrorDos, RunGoesOnOrEndsWithItsReport) {
    const CriticalCase& entry = GetParam();
    TempFolder folder;
    CopyRelease(AUTHEN_DEMO_RELEASE_DIR, folder.path(), {EarlierResult(kZero)});
    const std::string fake = std::string(kFake24) + " " + entry.call + " " + entry.ah + " " + entry.di + " " +
                             entry.attributes + " " + entry.extendedError;
    ASSERT_TRUE(
        RunInDosbox(folder.path(), {fake, Redirected(kDosChecker, "L<NUL"), std::string(kFake24) + " LOG"}))
        << "DOSBox did not end within its time limit";

    const std::string output = ReadFileBytes(folder / "OUT.TXT").value_or("<none>");
    EXPECT_EQ(WithPlacesMasked(output),
              AuthenticatedLines() + (entry.report ? FullReportMasked(*entry.report) : ""));
    EXPECT_EQ(ReadFileBytes(folder / "314.159"), entry.result);
    EXPECT_EQ(ReadFileBytes(folder / "FAKE24.LOG"), std::string({'F', 1, entry.answer, entry.resets}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CriticalErrorDos,
    testing::Values(
        // The removal: refused, so the old file stays until the result file's open cuts it.
        CriticalCase{"RemovalOnAWriteProtectedDiskIsRefusedAfterAReset", kRemoveFile, kDiskWrite,
                     kWriteProtected, kBlockDevice, kWriteProtect, std::nullopt, kMinusOne, kFail, 1},
        CriticalCase{"RemovalOnADriveNotReadyWithoutFailGoesBackToTheProgram", kRemoveFile,
                     kDiskWriteWithoutFail, kNotReady, kBlockDevice, kDriveNotReady, std::nullopt, kMinusOne,
                     kNeverReturned, 0},
        // The result file's open: the removal went through, so no 314.159 is left.
        CriticalCase{"OpenOnAWriteProtectedDiskEndsAfterAReset", kOpenForWriting, kDiskWrite, kWriteProtected,
                     kBlockDevice, kWriteProtect, "Permission denied", std::nullopt, kFail, 1},
        CriticalCase{"OpenMeetingASharingViolationNeedsNoReset", kOpenForWriting, kDiskWrite, kWriteProtected,
                     kBlockDevice, kSharingViolation, "Permission denied", std::nullopt, kFail, 0},
        CriticalCase{"OpenOnACharacterDeviceNotReadyTimesOut", kOpenForWriting, kNotDisk, kNotReady,
                     kCharacterDevice, kDriveNotReady, "Device timeout", std::nullopt, kFail, 0},
        CriticalCase{"OpenOnADiskDriveNotReady", kOpenForWriting, kDiskWrite, kNotReady, kCharacterDevice,
                     kDriveNotReady, "Disk not ready", std::nullopt, kFail, 0}),
    [](const testing::TestParamInfo<CriticalCase>& param) { return std::string(param.param.name); });

}  // namespace
