// Folders under mounts of their own, for rooms that a plain folder cannot make: one that fills up,
// one that takes no writes. Each mount lives in a mount namespace of the calling process's own (a
// user namespace too when the process may not mount), so nothing outside the process and its
// children sees it. For a forked, single-threaded child only; false when the system grants no such
// namespace or mount.
#pragma once

#include <string>

// Mounts a tmpfs over `folder` that holds at most `entries` files.
bool MountSmallFolder(const std::string& folder, int entries);

// Mounts `folder` over itself read-only: its files stay as they are, and every write there is refused
// as on a read-only file system (EROFS), whoever writes.
bool MountFolderReadOnly(const std::string& folder);
