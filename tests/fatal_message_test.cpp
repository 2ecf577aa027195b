// The fatal error report's words: every message's text, and the message that answers each DOS
// critical error.
#include <string>

#include <gtest/gtest.h>

#include "dosfile/dos_interface.h"
#include "platform/shared/critical_error.h"
#include "platform/fatal_error.h"

namespace {

// Holds two pure lookups of the fatal error report against tables of expected answers: the words
// of a message, and the message chosen for a DOS critical error. The first table is walked in a
// loop inside one test. The second feeds a parameterized test, so each row there runs and is
// reported as a test of its own. Neither part raises a real error or shares state, so rows can be
// added or reordered freely within their tables.
struct TextCase {
    FatalMessage message;
    const char* text;
};

// The loop below checks just the rows listed here, so a message added to FatalMessage goes
// untested until it gets a row.
const TextCase kTexts[] = {
    {FatalMessage::RequiresDos210, "Requires DOS 2.10 or later"},
    {FatalMessage::OutOfMemory, "Out of memory"},
    {FatalMessage::DosMemoryArenaError, "DOS memory-arena error"},
    {FatalMessage::FarHeapCorrupt, "Far heap corrupt"},
    {FatalMessage::OutOfStringSpace, "Out of string space"},
    {FatalMessage::OutOfData, "Out of DATA"},
    {FatalMessage::IllegalFunctionCall, "Illegal function call"},
    {FatalMessage::PathNotFound, "Path not found"},
    {FatalMessage::TooManyFiles, "Too many files"},
    {FatalMessage::PermissionDenied, "Permission denied"},
    {FatalMessage::PathFileAccessError, "Path/File access error"},
    {FatalMessage::DiskFull, "Disk full"},
    {FatalMessage::DeviceUnavailable, "Device unavailable"},
    {FatalMessage::OutOfPaper, "Out of paper"},
    {FatalMessage::DeviceFault, "Device fault"},
    {FatalMessage::DiskNotReady, "Disk not ready"},
    {FatalMessage::DiskMediaError, "Disk-media error"},
    {FatalMessage::DeviceTimeout, "Device timeout"},
    {FatalMessage::DeviceIoError, "Device I/O error"},
};

TEST(FatalMessageText, EveryMessageHasItsOwnText) {
    for (const TextCase& entry : kTexts) {
        // Starting from 0 means a lookup that never set the length would yield an empty string and
        // fail, since no expected text is empty.
        std::uint16_t length = 0;
        const char* text = FatalMessageText(entry.message, length);
        // The string is built from pointer and length, so the reported length must be exact: for
        // "Disk full" it has to be 9, and one more or less fails. EXPECT lets the loop go on, so
        // one wrong text doesn't hide the others.
        EXPECT_EQ(std::string(text, length), entry.text) << "message " << static_cast<int>(entry.message);
    }
}

// AH on entry to INT 24h: a write to the data area of a disk, and an error that is not a disk
// read or write (a character device's, or a block device's FAT or directory). Fail, retry and
// ignore allowed in both.
constexpr std::uint8_t kDiskWrite = 0x3F;
// Bits 3 to 5 are set in both bytes; bit 7 is set only in this one.
constexpr std::uint8_t kNotDisk = 0xB8;
constexpr std::uint16_t kBlockDevice = 0x0000;
// Bit 15 tells the two attribute words apart. It matters only together with kNotDisk: driver code
// 2 then gives "Device timeout" with this word and "Disk not ready" with kBlockDevice, while under
// kDiskWrite it stays "Disk not ready" even with this word.
constexpr std::uint16_t kCharacterDevice = 0x8000;

// Extended errors of 59h.
constexpr std::uint16_t kNoExtendedError = 0x00;
// The extended errors from here on are 13h plus the driver's code they are paired with in the
// cases: 0 gives 13h, 2 gives 15h, 0Fh gives 22h.
constexpr std::uint16_t kWriteProtect = 0x13;
constexpr std::uint16_t kDriveNotReady = 0x15;
// Comes right after DOS's lock violation, 21h, so its case catches a check for the two violations
// that reaches one code too far.
constexpr std::uint16_t kInvalidDiskChange = 0x22;

struct ChoiceCase {
    const char* name;
    // Filled by position, and the values are all plain integers, so a change in the order of these
    // fields could still compile while testing something else.
    CriticalErrorFacts facts;  // error code, AH, device attributes, DOS major version, extended error
    FatalMessage message;
    // Can't be derived from the message: "Permission denied" expects true for a write-protected
    // disk but false for a sharing or lock violation, even when the driver's code is 0 in both.
    bool diskReset;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ChoiceCase. Without it, the parameter would be printed as raw bytes.
void PrintTo(const ChoiceCase& param, std::ostream* out) { *out << param.name; }

class CriticalErrorMessage : public testing::TestWithParam<ChoiceCase> {};

TEST_P(CriticalErrorMessage, FollowsTheOrderOfChoice) {
    const ChoiceCase& entry = GetParam();
    const CriticalErrorChoice choice = ChooseCriticalErrorMessage(entry.facts);
    // Compared as integers so that a failure prints two plain message numbers.
    EXPECT_EQ(static_cast<int>(choice.message), static_cast<int>(entry.message));
    EXPECT_EQ(choice.diskReset, entry.diskReset);
}

// The lambda at the end makes each case's name part of its test name, so names must be unique and
// hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, CriticalErrorMessage,
    testing::Values(
        // A sharing or lock violation comes first, whatever the driver's code; DOS 2 has neither.
        ChoiceCase{"SharingViolationOverWriteProtect",
                   {0x00, kDiskWrite, kBlockDevice, 3, kSharingViolation},
                   FatalMessage::PermissionDenied,
                   false},
        ChoiceCase{"LockViolationOverNotReady",
                   {0x02, kNotDisk, kCharacterDevice, 5, kLockViolation},
                   FatalMessage::PermissionDenied,
                   false},
        ChoiceCase{"SharingViolationOverGeneralFailure",
                   {0x0C, kDiskWrite, kBlockDevice, 7, kSharingViolation},
                   FatalMessage::PermissionDenied,
                   false},
        ChoiceCase{"SharingCodeUnderDos2IsNoViolation",
                   {0x02, kDiskWrite, kBlockDevice, 2, kSharingViolation},
                   FatalMessage::DiskNotReady,
                   false},
        ChoiceCase{"LockCodeUnderDos2IsNoViolation",
                   {0x0C, kDiskWrite, kBlockDevice, 2, kLockViolation},
                   FatalMessage::DeviceIoError,
                   false},
        ChoiceCase{"OtherExtendedErrorLeavesTheCode",
                   {0x0F, kDiskWrite, kBlockDevice, 3, kInvalidDiskChange},
                   FatalMessage::DeviceIoError,
                   false},
        // The driver's code.
        ChoiceCase{"WriteProtected",
                   {0x00, kDiskWrite, kBlockDevice, 3, kWriteProtect},
                   FatalMessage::PermissionDenied,
                   true},
        ChoiceCase{"WriteProtectedDos2",
                   {0x00, kDiskWrite, kBlockDevice, 2, kNoExtendedError},
                   FatalMessage::PermissionDenied,
                   true},
        ChoiceCase{"UnknownUnit",
                   {0x01, kDiskWrite, kBlockDevice, 3, kNoExtendedError},
                   FatalMessage::DeviceUnavailable,
                   false},
        ChoiceCase{"PrinterOutOfPaper",
                   {0x09, kNotDisk, kCharacterDevice, 3, kNoExtendedError},
                   FatalMessage::OutOfPaper,
                   false},
        ChoiceCase{"WriteFault",
                   {0x0A, kDiskWrite, kBlockDevice, 3, kNoExtendedError},
                   FatalMessage::DeviceFault,
                   false},
        ChoiceCase{"DiskDriveNotReady",
                   {0x02, kDiskWrite, kBlockDevice, 3, kDriveNotReady},
                   FatalMessage::DiskNotReady,
                   false},
        ChoiceCase{"BlockDeviceNotReadyOutsideItsDataArea",
                   {0x02, kNotDisk, kBlockDevice, 3, kDriveNotReady},
                   FatalMessage::DiskNotReady,
                   false},
        ChoiceCase{"DiskErrorWithACharacterHeaderIsADisk",
                   {0x02, kDiskWrite, kCharacterDevice, 3, kDriveNotReady},
                   FatalMessage::DiskNotReady,
                   false},
        ChoiceCase{"UnknownMedia",
                   {0x07, kDiskWrite, kBlockDevice, 3, kNoExtendedError},
                   FatalMessage::DiskMediaError,
                   false},
        ChoiceCase{"CharacterDeviceNotReady",
                   {0x02, kNotDisk, kCharacterDevice, 3, kNoExtendedError},
                   FatalMessage::DeviceTimeout,
                   false},
        ChoiceCase{"UnknownCommand",
                   {0x03, kNotDisk, kCharacterDevice, 3, kNoExtendedError},
                   FatalMessage::DeviceIoError,
                   false},
        ChoiceCase{"SectorNotFound",
                   {0x08, kDiskWrite, kBlockDevice, 3, kNoExtendedError},
                   FatalMessage::DeviceIoError,
                   false},
        ChoiceCase{"ReadFault",
                   {0x0B, kDiskWrite, kBlockDevice, 3, kNoExtendedError},
                   FatalMessage::DeviceIoError,
                   false},
        ChoiceCase{"CodeBeyondTheDriverCodes",
                   {0xFF, kNotDisk, kCharacterDevice, 3, kNoExtendedError},
                   FatalMessage::DeviceIoError,
                   false}),
    [](const testing::TestParamInfo<ChoiceCase>& param) { return std::string(param.param.name); });

}  // namespace
