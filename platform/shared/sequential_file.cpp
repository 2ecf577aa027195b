// Sequential output through DOS services, shared by both targets (the host answers them in its DOS layer).
#include "platform/shared/sequential_file.h"

#include "platform/cd_rom_drive.h"
#include "platform/configuration.h"
#include "platform/data_segment.h"
#include "platform/fatal_error.h"
#include "platform/interrupt.h"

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

// One request record for every call: the services used here read no BP, SI, DI or flags, which
// therefore stay zero, and the answer is read before the next call replaces it.
DosRegisters request;
DosRegisters result;

// True when DOS accepts the request; its answer is in `result` either way.
bool DosAccepts(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, const void* data,
                IssueFunction issue = IssueInterrupt) {
    request.ax = static_cast<std::int16_t>(ax);
    request.bx = static_cast<std::int16_t>(bx);
    request.cx = static_cast<std::int16_t>(cx);
    request.ds = static_cast<std::int16_t>(DataSegment());
    request.es = request.ds;
    request.dx = data != nullptr ? static_cast<std::int16_t>(DataOffset(data)) : 0;
    issue(kDosInterrupt, request, result);
    return !CarrySet(result);
}

// A write-protected disk or a drive not ready refuses the start-of-run calls like any other refusal:
// the run goes on, and the result file's own open meets whatever is still wrong. CX is 0 for each.
// One call of its own keeps the DOS program small.
[[gnu::noinline]] bool DosAcceptsRefusingCriticalError(std::uint16_t ax, std::uint16_t bx, const void* data) {
    return DosAccepts(ax, bx, 0, data, IssueInterruptRefusingCriticalError);
}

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

void RemoveDiskFile(const char* name) {
    CopyName(name);
    if (DosAcceptsRefusingCriticalError(DosFunction(kDeleteFile), 0, dosName) || result.ax == kFileNotFound) {
        return;
    }
    // A file that may not be removed may still be written (a folder the user may not write, holding
    // the user's own file): emptied, it cannot stand for a verdict of this run.
    if (DosAcceptsRefusingCriticalError(kOpenForWriting, 0, dosName)) {
        const auto handle = static_cast<std::uint16_t>(result.ax);
        DosAcceptsRefusingCriticalError(DosFunction(kWriteFile), handle, writeBuffer);
        DosAcceptsRefusingCriticalError(DosFunction(kCloseFile), handle, nullptr);
    }
}

void OpenSequentialFile(const char* name) {
    CopyName(name);
    if (DosAccepts(kOpenForWriting, 0, 0, dosName)) {
        openHandle = result.ax;
        fileOpen = true;
        // A write of zero bytes cuts the file at the current position, here its start.
        if (!DosAccepts(DosFunction(kWriteFile), static_cast<std::uint16_t>(openHandle), 0, writeBuffer)) {
            FatalError(FatalMessage::PathFileAccessError);
        }
        return;
    }
    if (result.ax != kFileNotFound) {
        FailOpen(result.ax);
    }
    if (!DosAccepts(DosFunction(kCreateFile), 0, kNormalAttributes, dosName)) {
        FailCreate(result.ax);
    }
    openHandle = result.ax;
    fileOpen = true;
}

void WriteSequentialFile(const char* text, std::uint16_t length) {
    while (length > 0) {
        const std::uint16_t piece = length < kWriteCapacity ? length : kWriteCapacity;
        for (std::uint16_t i = 0; i < piece; ++i) {
            writeBuffer[i] = text[i];
        }
        if (!DosAccepts(DosFunction(kWriteFile), static_cast<std::uint16_t>(openHandle), piece,
                        writeBuffer) ||
            static_cast<std::uint16_t>(result.ax) < piece) {
            FatalError(FatalMessage::DiskFull);
        }
        text += piece;
        length = static_cast<std::uint16_t>(length - piece);
    }
}

void CloseSequentialFile() {
    fileOpen = false;
    if (!DosAccepts(DosFunction(kCloseFile), static_cast<std::uint16_t>(openHandle), 0, nullptr)) {
        FatalError(FatalMessage::PathFileAccessError);
    }
}

void CloseOpenSequentialFile() {
    if (fileOpen) {
        fileOpen = false;
        DosAccepts(DosFunction(kCloseFile), static_cast<std::uint16_t>(openHandle), 0, nullptr);
    }
}
