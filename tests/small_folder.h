// A folder with room for only a few entries, for directories that fill up for real.
#pragma once

#include <string>

// Mounts a tmpfs over `folder` that holds at most `entries` files, in a mount namespace of the calling
// process's own (a user namespace too when the process may not mount), so nothing outside the process
// and its children sees it. For a forked, single-threaded child only. False when the system grants
// no such namespace.
bool MountSmallFolder(const std::string& folder, int entries);
