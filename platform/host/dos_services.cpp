// HostDosServices: the INT 21h file services that the program uses, answered over POSIX.
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/data_segment.h"
#include "platform/host/dos_service_hook.h"
#include "platform/host/handle_table.h"
#include "platform/host/interrupt.h"
#include "platform/host/name_lookup.h"
#include "platform/host/read_ahead.h"

namespace {

// DOS never refuses an address; the host cannot reach one outside the data segment and answers as
// for a request it does not know.
constexpr std::int16_t kUnreachableAddress = kInvalidFunction;

// File attributes of 3Ch.
constexpr std::uint16_t kReadOnlyAttribute = 0x01;
constexpr std::uint16_t kVolumeOrFolderAttributes = 0x18;

constexpr std::uint32_t kLastFilePosition = 0xFFFFFFFF;

struct Answer {
    bool failed;
    std::uint16_t ax;
    std::uint16_t dx;
    bool setsDx;
};

Answer Success(std::uint16_t ax) { return {false, ax, 0, false}; }

Answer Failure(std::int16_t code) { return {true, static_cast<std::uint16_t>(code), 0, false}; }

std::int16_t DosCode(int error) {
    switch (error) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kNoHandles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case ENXIO: return kAccessDenied;
    case EBADF: return kInvalidHandle;
    default: return kGeneralFailure;
    }
}

// No right to write there: a folder the user may not write, another user's file, a read-only mount.
// DOS has one code for a place that takes no writes, its write-protect code.
bool WriteRightRefused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

int OpenRetrying(const char* path, int flags, mode_t mode) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// DOS's read-only attribute is the host's "no write permission bit", whoever runs the program: root
// may write such a file, DOS may not.
bool ReadOnly(const struct stat& status) { return (status.st_mode & 0222) == 0; }

// A file is the run's to write only when nobody else can reach its content through a name: a plain
// file of the user the run acts as, with no other name. Anything else that another user may have put
// under the name (a hard link to a file elsewhere, another user's file in a folder both may write)
// keeps its bytes. Asked of the opened descriptor, not the name, so that no swap after the question
// counts. A file whose one name another run has removed since the open has none left, and harms
// nobody.
bool RunsOwnFile(const struct stat& status) { return status.st_nlink <= 1 && status.st_uid == ::geteuid(); }

// Only regular files are files to DOS here: a folder, a FIFO or a device answers "access denied",
// since the program's names never mean a DOS device. A read-only file refuses any access but reading.
bool Acceptable(int fd, bool writes) {
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    return !writes || (!ReadOnly(status) && RunsOwnFile(status));
}

// An open for writing refused. A link found in the file's place is an entry that is not a file. The
// kernel refuses a file without write permission to every user but root: that is DOS's read-only
// file, answered as Acceptable answers it for root. Any other refusal of the right to write is the
// place's.
std::int16_t WriteRefusalCode(const char* path, int error) {
    if (error == ELOOP) {
        return kAccessDenied;
    }
    if (!WriteRightRefused(error)) {
        return DosCode(error);
    }
    struct stat status;
    const bool notWritableFile =
        ::lstat(path, &status) == 0 && (!S_ISREG(status.st_mode) || ReadOnly(status));
    return notWritableFile ? kAccessDenied : kDiskWriteProtected;
}

Answer Refuse(int fd, std::int16_t code) {
    ::close(fd);
    return Failure(code);
}

Answer Claim(int fd, HandleAccess access) {
    return Success(static_cast<std::uint16_t>(ClaimHandle(fd, access)));
}

// O_NONBLOCK keeps a FIFO from stalling the open before fstat can refuse it.
constexpr int kOpenFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// 3Dh: AL bits 0-2 are the access mode; the sharing and inheritance bits mean nothing here.
Answer OpenFile(const DosRegisters& in) {
    const char* name = HostDataString(Word(in.ds), Word(in.dx));
    if (name == nullptr) {
        return Failure(kUnreachableAddress);
    }
    HandleAccess access;
    int flags;
    switch (LowByte(in.ax) & kAccessModeBits) {
    case kReadAccess:
        access = HandleAccess::Read;
        flags = O_RDONLY;
        break;
    case kWriteAccess:
        access = HandleAccess::Write;
        flags = O_WRONLY;
        break;
    case kReadWriteAccess:
        access = HandleAccess::ReadWrite;
        flags = O_RDWR;
        break;
    default: return Failure(kInvalidAccessCode);
    }
    if (!HandleAvailable()) {
        return Failure(kNoHandles);
    }
    const bool writes = access != HandleAccess::Read;
    // A write never goes through a symbolic link: another user who may write the folder could have
    // put one where the file was, pointing at a file of the user's elsewhere (a hard link is refused
    // by Acceptable). Reading through one harms nothing.
    flags |= kOpenFlags | (writes ? O_NOFOLLOW : 0);
    HostPath path;
    // The name as given is the entry that the lookup would find first; when it opens, the lookup's
    // stat is not needed. Any refusal takes the lookup's way, which gives the refusal its meaning.
    int fd = HostSpelling(name, path) ? OpenRetrying(path.text, flags, 0) : -1;
    if (fd >= 0) {
        return Acceptable(fd, writes) ? Claim(fd, access) : Refuse(fd, kAccessDenied);
    }
    switch (LookUpName(name, path)) {
    case LookupResult::Found: break;
    case LookupResult::Missing: return Failure(kFileNotFound);
    case LookupResult::FolderMissing: return Failure(kPathNotFound);
    }
    fd = OpenRetrying(path.text, flags, 0);
    if (fd < 0) {
        return Failure(writes ? WriteRefusalCode(path.text, errno) : DosCode(errno));
    }
    return Acceptable(fd, writes) ? Claim(fd, access) : Refuse(fd, kAccessDenied);
}

// The refusal of a create. A folder with no room for the entry (no free inode, a quota reached) is
// answered as MS-DOS answers a full directory; a folder that went away after the lookup found it has
// no path left.
std::int16_t NewEntryCode(int error) {
    if (WriteRightRefused(error)) {
        return kDiskWriteProtected;
    }
    switch (error) {
    case ENOSPC:
    case EDQUOT: return kAccessDenied;
    case ENOENT: return kPathNotFound;
    default: return DosCode(error);
    }
}

// How often a create meets a name that comes and goes (another run's removal and create of the same
// name) before it gives up with "file exists".
constexpr int kCreateAttempts = 8;

// 3Ch, which the program calls only after 3Dh found no file of the name. A run started beside another
// one in the same folder can still find the name taken by the time it creates: the entry is then opened
// the way 3Dh opens for writing, never through a link, and its content replaced, as the open would
// have done; anything but a writable file that is the run's own (a link planted in between, another
// user's file) is refused with "file exists" rather than written through. The handle reads and writes, even
// for a file created read-only, as in DOS.
Answer CreateFile(const DosRegisters& in) {
    const char* name = HostDataString(Word(in.ds), Word(in.dx));
    if (name == nullptr) {
        return Failure(kUnreachableAddress);
    }
    const std::uint16_t attributes = Word(in.cx);
    if ((attributes & kVolumeOrFolderAttributes) != 0) {
        return Failure(kAccessDenied);
    }
    HostPath path;
    if (LookUpName(name, path) == LookupResult::FolderMissing) {
        return Failure(kPathNotFound);
    }
    if (!HandleAvailable()) {
        return Failure(kNoHandles);
    }
    const mode_t mode = (attributes & kReadOnlyAttribute) != 0 ? 0444 : 0666;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        const int fd = OpenRetrying(path.text, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | kOpenFlags, mode);
        if (fd >= 0) {
            // Made read-only by this create, the file still takes the handle's writes.
            return Claim(fd, HandleAccess::ReadWrite);
        }
        if (errno != EEXIST) {
            return Failure(NewEntryCode(errno));
        }
        const int found = OpenRetrying(path.text, O_RDWR | O_NOFOLLOW | kOpenFlags, 0);
        if (found < 0) {
            if (errno == ENOENT) {
                continue;  // gone again: the create may succeed now
            }
            return Failure(kFileExists);
        }
        if (!Acceptable(found, true) || ::ftruncate(found, 0) != 0) {
            return Refuse(found, kFileExists);
        }
        return Claim(found, HandleAccess::ReadWrite);
    }
    return Failure(kFileExists);
}

Answer CloseFile(const DosRegisters& in) {
    const HostFile* file = FindHandle(Word(in.bx));
    if (file == nullptr) {
        return Failure(kInvalidHandle);
    }
    ::close(file->fd);
    ReleaseHandle(Word(in.bx));
    return Success(0);
}

// 3Fh when it is no read of a file open for reading: a refusal, or the standard input, which passes
// straight to the host's descriptor, one read each, as DOS reads a device.
[[gnu::noinline]] Answer ReadOtherThanFile(const DosRegisters& in) {
    const std::uint16_t count = Word(in.cx);
    const std::uint16_t handle = Word(in.bx);
    const HostFile* file = FindHandle(handle);
    if (file == nullptr && handle != kStandardInput) {
        return Failure(kInvalidHandle);
    }
    unsigned char* buffer = HostDataSpan(Word(in.ds), Word(in.dx), count);
    if (buffer == nullptr) {
        return Failure(kUnreachableAddress);
    }
    if (file != nullptr) {
        return Failure(kAccessDenied);  // open for writing only
    }
    ssize_t got;
    do {
        got = ::read(STDIN_FILENO, buffer, count);
    } while (got < 0 && errno == EINTR);
    return got < 0 ? Failure(DosCode(errno)) : Success(static_cast<std::uint16_t>(got));
}

// 3Fh. Files go through the read-ahead; this is the path of every piece the check reads, so anything
// else leaves it at the first test.
Answer ReadFile(const DosRegisters& in) {
    const std::uint16_t count = Word(in.cx);
    unsigned char* buffer = HostDataSpan(Word(in.ds), Word(in.dx), count);
    HostFile* file = FindHandle(Word(in.bx));
    if (file == nullptr || buffer == nullptr || file->access == HandleAccess::Write) {
        return ReadOtherThanFile(in);
    }
    // A FAT file ends by 4 GiB - 1, where DOS's 32-bit file pointer ends; a longer host file ends
    // there too, rather than wrap the pointer back to its start and be read again without end.
    const std::uint32_t reachable = kLastFilePosition - file->position;
    const auto wanted = static_cast<std::uint16_t>(count < reachable ? count : reachable);
    const long got = ReadAhead(Word(in.bx), file->fd, file->position, buffer, wanted);
    if (got < 0) {
        return Failure(DosCode(static_cast<int>(-got)));
    }
    file->position += static_cast<std::uint32_t>(got);
    return Success(static_cast<std::uint16_t>(got));
}

// Stores `count` bytes, looping over short writes; returns how many were stored before the OS
// refused, or -errno when it refused the first byte for a reason other than a full disk.
long StoreAll(int fd, const unsigned char* bytes, std::uint16_t count, const std::uint32_t* position) {
    std::uint32_t stored = 0;
    while (stored < count) {
        const ssize_t put = position != nullptr ? ::pwrite(fd, bytes + stored, count - stored,
                                                           static_cast<off_t>(*position) + stored)
                                                : ::write(fd, bytes + stored, count - stored);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            // DOS reports a full disk as a short count with carry clear.
            if (stored > 0 || errno == ENOSPC || errno == EFBIG || errno == EDQUOT) {
                break;
            }
            return -errno;
        }
        stored += static_cast<std::uint32_t>(put);
    }
    return static_cast<long>(stored);
}

// 40h. CX = 0 cuts the file at its pointer.
Answer WriteFile(const DosRegisters& in) {
    const std::uint16_t count = Word(in.cx);
    const std::uint16_t handle = Word(in.bx);
    HostFile* file = FindHandle(handle);
    if (file == nullptr && handle != kStandardOutput && handle != kStandardError) {
        return Failure(kInvalidHandle);
    }
    const unsigned char* bytes = HostDataSpan(Word(in.ds), Word(in.dx), count);
    if (bytes == nullptr) {
        return Failure(kUnreachableAddress);
    }
    if (file == nullptr) {
        const long put = StoreAll(handle, bytes, count, nullptr);
        return put < 0 ? Failure(DosCode(static_cast<int>(-put))) : Success(static_cast<std::uint16_t>(put));
    }
    if (file->access == HandleAccess::Read) {
        return Failure(kAccessDenied);
    }
    if (count == 0) {
        int result;
        do {
            result = ::ftruncate(file->fd, static_cast<off_t>(file->position));
        } while (result != 0 && errno == EINTR);
        return result != 0 ? Failure(DosCode(errno)) : Success(0);
    }
    const long put = StoreAll(file->fd, bytes, count, &file->position);
    if (put < 0) {
        return Failure(DosCode(static_cast<int>(-put)));
    }
    file->position += static_cast<std::uint32_t>(put);
    return Success(static_cast<std::uint16_t>(put));
}

// 42h. DOS keeps the pointer as 32 bits without a check, so a move before the start wraps; a read
// there then finds the end of the file.
Answer MoveFilePointer(const DosRegisters& in) {
    HostFile* file = FindHandle(Word(in.bx));
    if (file == nullptr) {
        return Failure(kInvalidHandle);
    }
    const std::uint32_t distance = (std::uint32_t{Word(in.cx)} << 16) | Word(in.dx);
    std::uint32_t origin;
    switch (LowByte(in.ax)) {
    case kFromStart: origin = 0; break;
    case kFromCurrent: origin = file->position; break;
    case kFromEnd: {
        struct stat status;
        if (::fstat(file->fd, &status) != 0) {
            return Failure(DosCode(errno));
        }
        origin = static_cast<std::uint32_t>(status.st_size);
        break;
    }
    default: return Failure(kInvalidFunction);
    }
    file->position = origin + distance;
    return {false, static_cast<std::uint16_t>(file->position & 0xFFFF),
            static_cast<std::uint16_t>(file->position >> 16), true};
}

// 41h. DOS refuses to delete a read-only file; the host's read-only is "no write permission".
Answer DeleteFile(const DosRegisters& in) {
    const char* name = HostDataString(Word(in.ds), Word(in.dx));
    if (name == nullptr) {
        return Failure(kUnreachableAddress);
    }
    HostPath path;
    struct stat status;
    switch (LookUpName(name, path, &status)) {
    case LookupResult::Found: break;
    case LookupResult::Missing: return Failure(kFileNotFound);
    case LookupResult::FolderMissing: return Failure(kPathNotFound);
    }
    if (S_ISDIR(status.st_mode) || ReadOnly(status)) {
        return Failure(kAccessDenied);
    }
    return ::unlink(path.text) != 0 ? Failure(DosCode(errno)) : Success(0);
}

// Every service but the read, which HostDosServices answers first. Kept out of line, so that the
// read, a thousand calls for each megabyte read, does not pay for the frame of the services that look
// names up. Any service but the read and the seek may change what a file holds or which file a handle
// names (two handles may name one file), so the read-ahead block is dropped here, once for all of
// them, and no service added later can forget it.
[[gnu::noinline]] Answer Dispatch(const DosRegisters& in) {
    if (HighByte(in.ax) != kMoveFilePointer) {
        DropReadAhead();
    }
    switch (HighByte(in.ax)) {
    case kCreateFile: return CreateFile(in);
    case kOpenFile: return OpenFile(in);
    case kCloseFile: return CloseFile(in);
    case kWriteFile: return WriteFile(in);
    case kDeleteFile: return DeleteFile(in);
    case kMoveFilePointer: return MoveFilePointer(in);
    default: return Failure(kInvalidFunction);
    }
}

}  // namespace

void HostDosServices(std::uint8_t number, const DosRegisters& in, DosRegisters& out) {
    RunDosServiceHook();
    const Answer answer = number != kDosInterrupt        ? Failure(kInvalidFunction)
                          : HighByte(in.ax) == kReadFile ? ReadFile(in)
                                                         : Dispatch(in);
    std::uint16_t flags = (Word(in.flags) & ~kCarryFlag) | kReservedFlag;
    if (answer.failed) {
        flags |= kCarryFlag;
    }
    // Field by field, and each field read before it is written, so that `out` may be `in`. A copy
    // of the whole record would load it in wide pieces right after the caller stored it field by
    // field, and wait for those stores to reach the cache first, at every call.
    out.bx = in.bx;
    out.cx = in.cx;
    out.dx = answer.setsDx ? static_cast<std::int16_t>(answer.dx) : in.dx;
    out.bp = in.bp;
    out.si = in.si;
    out.di = in.di;
    out.ds = in.ds;
    out.es = in.es;
    out.ax = static_cast<std::int16_t>(answer.ax);
    out.flags = static_cast<std::int16_t>(flags);
}
