// The choice of the critical-error message, shared by both targets.
#include "platform/shared/critical_error.h"

#include "dosfile/dos_interface.h"

namespace {

// Turns the facts of a DOS critical error into one message and a disk-reset flag, keeping no
// state: a sharing or lock violation settles the answer first, and only without one does the
// driver's code decide.
constexpr std::uint8_t kNotDiskError = 0x80;
constexpr std::uint16_t kCharacterDevice = 0x8000;

constexpr std::uint8_t kWriteProtected = 0x00;
constexpr std::uint8_t kUnknownUnit = 0x01;
constexpr std::uint8_t kNotReady = 0x02;
constexpr std::uint8_t kUnknownMedia = 0x07;
constexpr std::uint8_t kOutOfPaper = 0x09;
constexpr std::uint8_t kWriteFault = 0x0A;

bool SharingOrLockViolation(const CriticalErrorFacts& facts) {
    // The version test guards the other two: before DOS 3 `extendedError` means nothing, and a
    // chance match would hide the driver's code.
    return facts.dosMajorVersion >= kFirstVersionWithExtendedErrors &&
           (facts.extendedError == kSharingViolation || facts.extendedError == kLockViolation);
}

// A block device's FAT or directory error also sets AH bit 7; only the header tells the two apart.
bool CharacterDevice(const CriticalErrorFacts& facts) {
    return (facts.area & kNotDiskError) != 0 && (facts.deviceAttributes & kCharacterDevice) != 0;
}

}  // namespace

CriticalErrorChoice ChooseCriticalErrorMessage(const CriticalErrorFacts& facts) {
    if (SharingOrLockViolation(facts)) {
        // Returning before the switch means that a violation arriving with driver code 00h asks
        // for no disk reset.
        return {FatalMessage::PermissionDenied, false};
    }
    switch (facts.errorCode) {
    case kWriteProtected: return {FatalMessage::PermissionDenied, true};
    case kUnknownUnit: return {FatalMessage::DeviceUnavailable, false};
    case kOutOfPaper: return {FatalMessage::OutOfPaper, false};
    case kWriteFault: return {FatalMessage::DeviceFault, false};
    case kNotReady:
        // With area 80h, attributes 8000h give the timeout and attributes 0000h "Disk not ready".
        return {CharacterDevice(facts) ? FatalMessage::DeviceTimeout : FatalMessage::DiskNotReady, false};
    case kUnknownMedia: return {FatalMessage::DiskMediaError, false};
    // Codes without a case, such as 03h or 0Bh, end here.
    default: return {FatalMessage::DeviceIoError, false};
    }
}
