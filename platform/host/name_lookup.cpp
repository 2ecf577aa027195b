// Name lookup: an exact name costs one stat; only a miss reads the folder.
#include "platform/host/name_lookup.h"

#include <cstring>
#include <strings.h>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// Copies `name` into `path` with '\' turned into '/'; false when it does not fit.
bool HostSpelling(const char* name, HostPath& path) {
    const std::size_t length = std::strlen(name);
    if (length >= sizeof(path.text)) {
        return false;
    }
    for (std::size_t i = 0; i <= length; ++i) {
        path.text[i] = name[i] == '\\' ? '/' : name[i];
    }
    return true;
}

bool FolderExists(const char* folder) {
    struct stat status;
    return ::stat(folder, &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

LookupResult LookUpName(const char* name, HostPath& path) {
    if (!HostSpelling(name, path)) {
        return LookupResult::FolderMissing;
    }
    struct stat status;
    if (::lstat(path.text, &status) == 0) {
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
    if (*last == '\0') {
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
    return LookupResult::Found;
}
