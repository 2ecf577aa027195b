// Sequential output through DOS services, shared by both targets (the host answers them in its DOS layer).
#include "platform/shared/sequential_file.h"

#include "platform/cd_rom_drive.h"
#include "platform/configuration.h"
#include "platform/data_segment.h"
#include "platform/fatal_error.h"
#include "platform/sequential_file.h"
#include "platform/shared/dos_call.h"

namespace {

constexpr std::uint16_t kOpenForWriting = DosFunction(kOpenFile, kWriteAccess);
constexpr std::uint16_t kNormalAttributes = 0;

constexpr std::uint16_t kNameCapacity = AUTHEN_SEQUENTIAL_NAME_BYTES;
constexpr std::uint16_t kWriteCapacity = AUTHEN_SEQUENTIAL_WRITE_BYTES;

// DOS reads names and written bytes through DS, so they are copied into the data segment first.
AUTHEN_MODULE_DATA char dosName[kNameCapacity];
AUTHEN_MODULE_DATA char writeBuffer[kWriteCapacity];
std::int16_t openHandle;
bool fileOpen;

void CopyName(const char* name) {
    std::uint16_t i = 0;
    while (name[i] != '\0' && i + 1 < kNameCapacity) {
        dosName[i] = name[i];
        ++i;
    }
    dosName[i] = '\0';
}

bool Accepted(const DosRegisters& answer) { return !CarrySet(answer); }

// A place that takes no writes is told apart by its cause: a write-protect code (the host's answer
// for a read-only mount or a folder the user may not write), or "access denied" on a CD-ROM drive.
// Elsewhere "access denied" means a read-only file or one that is not a file at all.
[[noreturn]] void FailOpen(std::int16_t code) {
    switch (code) {
    case kPathNotFound: FatalError(FatalMessage::PathNotFound);
    case kNoHandles: FatalError(FatalMessage::TooManyFiles);
    case kDiskWriteProtected:
    case kSharingViolation:
    case kLockViolation: FatalError(FatalMessage::PermissionDenied);
    case kAccessDenied:
        if (CurrentDriveIsCdRom()) {
            FatalError(FatalMessage::PermissionDenied);
        }
        [[fallthrough]];
    default: FatalError(FatalMessage::PathFileAccessError);
    }
}

// The create follows an open that found no file of the name, so a refusal that is not about the path,
// a handle or the right to write can only mean that no directory entry could be made: a full
// directory is answered with "access denied" by MS-DOS and with "file not found" by DOSBox, which
// answers a create on a CD-ROM drive with "file not found" too.
[[noreturn]] void FailCreate(std::int16_t code) {
    switch (code) {
    case kFileNotFound:
    case kAccessDenied:
        FatalError(CurrentDriveIsCdRom() ? FatalMessage::PermissionDenied : FatalMessage::TooManyFiles);
    default: FailOpen(code);
    }
}

}  // namespace

void RemoveOrEmptyDiskFile(const char* name) {
    CopyName(name);
    const std::uint16_t nameOffset = DataOffset(dosName);
    // A write-protected disk or a drive not ready refuses these calls like any other refusal: the run
    // goes on, and the result file's own open meets whatever is still wrong.
    const DosRegisters& answer = RefusingDosCall(DosFunction(kDeleteFile), 0, 0, nameOffset);
    if (Accepted(answer) || answer.ax == kFileNotFound) {
        return;
    }
    // A file that may not be removed may still be written (a folder the user may not write, holding
    // the user's own file): emptied, it cannot stand for a verdict of this run.
    const DosRegisters& opened = RefusingDosCall(kOpenForWriting, 0, 0, nameOffset);
    if (Accepted(opened)) {
        const auto handle = static_cast<std::uint16_t>(opened.ax);
        RefusingDosCall(DosFunction(kWriteFile), handle, 0, DataOffset(writeBuffer));
        RefusingDosCall(DosFunction(kCloseFile), handle);
    }
}

void OpenSequentialFile(const char* name) {
    CopyName(name);
    const std::uint16_t nameOffset = DataOffset(dosName);
    const DosRegisters& open = ReportingDosCall(kOpenForWriting, 0, 0, nameOffset);
    if (Accepted(open)) {
        openHandle = open.ax;
        fileOpen = true;
        // A write of zero bytes cuts the file at the current position, here its start.
        if (!Accepted(ReportingDosCall(DosFunction(kWriteFile), static_cast<std::uint16_t>(openHandle), 0,
                                       DataOffset(writeBuffer)))) {
            FatalError(FatalMessage::PathFileAccessError);
        }
        return;
    }
    if (open.ax != kFileNotFound) {
        FailOpen(open.ax);
    }
    const DosRegisters& create = ReportingDosCall(DosFunction(kCreateFile), 0, kNormalAttributes, nameOffset);
    if (!Accepted(create)) {
        FailCreate(create.ax);
    }
    openHandle = create.ax;
    fileOpen = true;
}

void WriteSequentialFile(const char* text, std::uint16_t length) {
    while (length > 0) {
        const std::uint16_t piece = length < kWriteCapacity ? length : kWriteCapacity;
        for (std::uint16_t i = 0; i < piece; ++i) {
            writeBuffer[i] = text[i];
        }
        const DosRegisters& written = ReportingDosCall(
            DosFunction(kWriteFile), static_cast<std::uint16_t>(openHandle), piece, DataOffset(writeBuffer));
        if (!Accepted(written) || static_cast<std::uint16_t>(written.ax) < piece) {
            FatalError(FatalMessage::DiskFull);
        }
        text += piece;
        length = static_cast<std::uint16_t>(length - piece);
    }
}

void CloseSequentialFile() {
    fileOpen = false;
    if (!Accepted(ReportingDosCall(DosFunction(kCloseFile), static_cast<std::uint16_t>(openHandle)))) {
        FatalError(FatalMessage::PathFileAccessError);
    }
}

// Raw: this close is a closing step, and the end answers its own critical errors.
void CloseOpenSequentialFile() {
    if (fileOpen) {
        fileOpen = false;
        RawDosCall(DosFunction(kCloseFile), static_cast<std::uint16_t>(openHandle));
    }
}
