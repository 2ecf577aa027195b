// Name lookup: an exact name costs one stat; only a miss of a name that has letters reads the folder.
#include "platform/host/name_lookup.h"

#include <cstring>
#include <strings.h>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// A name without letters has no spelling in another case, so a miss of it needs no reading of the
// folder (the result file's name, looked up before it is created, is such a name).
bool HasLetters(const char* name) {
    for (; *name != '\0'; ++name) {
        if ((*name >= 'a' && *name <= 'z') || (*name >= 'A' && *name <= 'Z')) {
            return true;
        }
    }
    return false;
}

bool FolderExists(const char* folder) {
    struct stat status;
    return ::stat(folder, &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

bool HostSpelling(const char* name, HostPath& path) {
    const std::size_t length = std::strlen(name);
    if (length >= sizeof(path.text)) {
        return false;
    }
    std::memcpy(path.text, name, length + 1);
    return true;
}

LookupResult LookUpName(const char* name, HostPath& path, struct stat* status) {
    if (!HostSpelling(name, path)) {
        return LookupResult::FolderMissing;
    }
    struct stat own;
    struct stat& given = status != nullptr ? *status : own;
    if (::lstat(path.text, &given) == 0) {
        return LookupResult::Found;
    }

    char* slash = std::strrchr(path.text, '/');
    const char* last = slash != nullptr ? slash + 1 : path.text;
    char folder[PATH_MAX];
    if (slash == nullptr) {
        std::strcpy(folder, ".");
    } else if (slash == path.text) {
        std::strcpy(folder, "/");
    } else {
        const auto folderLength = static_cast<std::size_t>(slash - path.text);
        std::memcpy(folder, path.text, folderLength);
        folder[folderLength] = '\0';
    }
    if (!FolderExists(folder)) {
        return LookupResult::FolderMissing;
    }
    if (*last == '\0' || !HasLetters(last)) {
        return LookupResult::Missing;
    }

    DIR* entries = ::opendir(folder);
    if (entries == nullptr) {
        return LookupResult::Missing;
    }
    char best[NAME_MAX + 1] = {};
    bool found = false;
    while (const dirent* entry = ::readdir(entries)) {
        if (::strcasecmp(entry->d_name, last) == 0 && (!found || std::strcmp(entry->d_name, best) < 0)) {
            std::memcpy(best, entry->d_name, std::strlen(entry->d_name) + 1);
            found = true;
        }
    }
    ::closedir(entries);
    if (!found) {
        return LookupResult::Missing;
    }
    const auto lastOffset = static_cast<std::size_t>(last - path.text);
    if (lastOffset + std::strlen(best) >= sizeof(path.text)) {
        return LookupResult::Missing;
    }
    std::strcpy(path.text + lastOffset, best);
    if (status != nullptr && ::lstat(path.text, status) != 0) {
        return LookupResult::Missing;
    }
    return LookupResult::Found;
}
