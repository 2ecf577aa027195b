// SetUpTerminfoEntry: the library's search order walked by us, the entry read through one descriptor,
// and setupterm over a private environment that holds only those bytes.
#include "platform/host/terminfo_entry.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// term.h defines a macro for every capability name (lines, columns, ...); nothing below uses them.
#include <term.h>

extern char** environ;

namespace {

constexpr int kSetupDone = 0;  // setupterm's OK
// The compiled default that an empty folder of TERMINFO_DIRS stands for.
constexpr char kDefaultTerminfoFolder[] = "/usr/share/terminfo";
constexpr char kHexEntryPrefix[] = "TERMINFO=hex:";
constexpr char kHexDigits[] = "0123456789abcdef";

// A compiled entry: six 16-bit little-endian counts (magic, the names' size with their NUL, booleans,
// numbers, strings, string table), the names, the booleans, a byte that evens the offset, the rest.
constexpr std::size_t kHeaderBytes = 12;
constexpr std::size_t kNamesSizeAt = 2;
constexpr std::size_t kBooleansAt = 4;
constexpr unsigned kLegacyMagic = 0432;
constexpr unsigned kExtendedMagic = 01036;
// The library's limit on the names.
constexpr std::size_t kMostNamesBytes = 512;
constexpr std::size_t kMostEntryBytes = kMostTerminfoEntryBytes + kMostNamesBytes + 1;

char entryBytes[kMostTerminfoEntryBytes + 1];
char namedEntry[kMostEntryBytes];
char hexVariable[sizeof kHexEntryPrefix + 2 * kMostEntryBytes];

enum class Found { None, Taken, Refused };

bool NameLookedUp(const char* name) {
    return name[0] != '\0' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 &&
           std::strchr(name, '/') == nullptr;
}

// Reads the whole plain file at `path` into entryBytes. Refused: anything but a plain file of at most
// kMostTerminfoEntryBytes. The status is read before the open, so that no device is ever opened,
// and again through the descriptor, so that what is read is what was checked.
Found ReadEntry(const char* path, std::size_t& length) {
    struct stat status {};
    if (stat(path, &status) != 0) {
        return Found::None;
    }
    if (!S_ISREG(status.st_mode) || status.st_size > static_cast<off_t>(kMostTerminfoEntryBytes)) {
        return Found::Refused;
    }
    const int file = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0) {
        return Found::None;
    }
    Found found = Found::Refused;
    length = 0;
    if (fstat(file, &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_size <= static_cast<off_t>(kMostTerminfoEntryBytes)) {
        // One byte more than the limit: a file that grew since fstat is refused, not cut.
        for (;;) {
            const ssize_t count = read(file, entryBytes + length, sizeof entryBytes - length);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                found = count == 0 ? Found::Taken : Found::Refused;
                break;
            }
            length += static_cast<std::size_t>(count);
            if (length == sizeof entryBytes) {
                break;
            }
        }
    }
    close(file);
    return found;
}

Found Look(const char* folder, const char* name, std::size_t folderLength, std::size_t& length) {
    char path[PATH_MAX];
    const int written =
        std::snprintf(path, sizeof path, "%.*s/%c/%s", static_cast<int>(folderLength), folder, name[0], name);
    if (written < 0 || static_cast<std::size_t>(written) >= sizeof path) {
        return Found::None;
    }
    return ReadEntry(path, length);
}

Found Look(const char* folder, const char* name, std::size_t& length) {
    return Look(folder, name, std::strlen(folder), length);
}

Found LookInList(const char* list, const char* name, std::size_t& length) {
    for (const char* start = list;;) {
        const char* end = std::strchr(start, ':');
        const std::size_t size = end == nullptr ? std::strlen(start) : static_cast<std::size_t>(end - start);
        const Found found =
            size == 0 ? Look(kDefaultTerminfoFolder, name, length) : Look(start, name, size, length);
        if (found != Found::None || end == nullptr) {
            return found;
        }
        start = end + 1;
    }
}

// The entry's bytes in entryBytes, from the first place of the library's order that has the name.
bool FindEntry(const char* name, std::size_t& length) {
    Found found = Found::None;
    const char* terminfo = std::getenv("TERMINFO");
    if (terminfo != nullptr && terminfo[0] != '\0' && std::strncmp(terminfo, "hex:", 4) != 0 &&
        std::strncmp(terminfo, "b64:", 4) != 0) {
        found = Look(terminfo, name, length);
    }
    const char* home = std::getenv("HOME");
    if (found == Found::None && home != nullptr && home[0] != '\0') {
        char folder[PATH_MAX];
        const int written = std::snprintf(folder, sizeof folder, "%s/.terminfo", home);
        if (written > 0 && static_cast<std::size_t>(written) < sizeof folder) {
            found = Look(folder, name, length);
        }
    }
    const char* folders = std::getenv("TERMINFO_DIRS");
    if (found == Found::None && folders != nullptr && folders[0] != '\0') {
        found = LookInList(folders, name, length);
    }
    for (const char* folder : kSystemTerminfoFolders) {
        if (found == Found::None) {
            found = Look(folder, name, length);
        }
    }
    return found == Found::Taken;
}

unsigned Count(const char* bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) |
           static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

void SetCount(char* bytes, std::size_t at, std::size_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

bool NamesInclude(const char* names, const char* name) {
    const std::size_t length = std::strlen(name);
    for (const char* field = names;;) {
        const char* end = std::strchr(field, '|');
        const std::size_t size = end == nullptr ? std::strlen(field) : static_cast<std::size_t>(end - field);
        if (size == length && std::strncmp(field, name, length) == 0) {
            return true;
        }
        if (end == nullptr) {
            return false;
        }
        field = end + 1;
    }
}

// The library takes a file under whatever name it was found (a link makes an alias), but an entry
// given in TERMINFO only under one of its own names: the name is put before the entry's names. An
// entry the library would refuse anyway is left as it is. Leaves the entry in namedEntry.
std::size_t NameTheEntry(const char* name, std::size_t length) {
    std::memcpy(namedEntry, entryBytes, length);
    if (length < kHeaderBytes) {
        return length;
    }
    const unsigned magic = Count(entryBytes, 0);
    const std::size_t names = Count(entryBytes, kNamesSizeAt);
    const std::size_t booleans = Count(entryBytes, kBooleansAt);
    const std::size_t rest = kHeaderBytes + names + booleans + (names + booleans) % 2;
    const std::size_t added = std::strlen(name) + 1;
    if ((magic != kLegacyMagic && magic != kExtendedMagic) || names == 0 || rest > length ||
        entryBytes[kHeaderBytes + names - 1] != '\0' || NamesInclude(entryBytes + kHeaderBytes, name) ||
        names + added > kMostNamesBytes) {
        return length;
    }
    char* at = namedEntry + kHeaderBytes;
    SetCount(namedEntry, kNamesSizeAt, names + added);
    std::memcpy(at, name, added - 1);
    at[added - 1] = '|';
    at += added;
    std::memcpy(at, entryBytes + kHeaderBytes, names + booleans);
    at += names + booleans;
    if ((names + added + booleans) % 2 != 0) {
        *at++ = '\0';
    }
    std::memcpy(at, entryBytes + rest, length - rest);
    return static_cast<std::size_t>(at - namedEntry) + (length - rest);
}

void MakeHexVariable(std::size_t length) {
    std::memcpy(hexVariable, kHexEntryPrefix, sizeof kHexEntryPrefix - 1);
    char* digit = hexVariable + sizeof kHexEntryPrefix - 1;
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(namedEntry[i]);
        *digit++ = kHexDigits[byte >> 4];
        *digit++ = kHexDigits[byte & 0xF];
    }
    *digit = '\0';
}

}  // namespace

bool SetUpTerminfoEntry(const char* name, int fd) {
    std::size_t length = 0;
    if (!NameLookedUp(name) || !FindEntry(name, length)) {
        return false;
    }
    MakeHexVariable(NameTheEntry(name, length));
    // The library sees only the entry: no HOME, TERMINFO_DIRS or TERMCAP through which it could go
    // on to read an unchecked file when the entry does not name the terminal. Only the system's
    // folders, which root alone can write, stay in its path.
    char* onlyTheEntry[] = {hexVariable, nullptr};
    char** const saved = environ;
    environ = onlyTheEntry;
    int error = 0;
    // With an error code to fill, setupterm reports nothing itself.
    const bool loaded = setupterm(name, fd, &error) == kSetupDone;
    environ = saved;
    return loaded;
}
