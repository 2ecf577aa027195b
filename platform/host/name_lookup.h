// Names of the DOS services looked up on the host: the bytes of a name, on a case-sensitive file system.
#pragma once

#include <climits>
#include <cstdint>

#include <sys/stat.h>

enum class LookupResult : std::uint8_t {
    Found,          // `path` names an existing entry
    Missing,        // the folder exists, the name is not in it; `path` is the name as given
    FolderMissing,  // the folder part names no folder
};

struct HostPath {
    char text[PATH_MAX];
};

// On the host a name is its bytes: '/' alone separates folders, and '\' is a byte of a name like any
// other, as for every program of the host. The checker's own names hold neither.

// Copies `name` into `path` as it is; false when it does not fit.
bool HostSpelling(const char* name, HostPath& path);

// Resolves `name` as DOS resolves a name, but over the host's folders: the folder part relative to
// the current directory, the last part matched in its folder with ASCII case ignored, an exact match
// first; among several matches that differ only by case the smallest in byte order. When it answers
// Found and `status` is given, `status` holds the entry's own lstat.
LookupResult LookUpName(const char* name, HostPath& path, struct stat* status = nullptr);
