// MountSmallFolder: tmpfs counts the folder itself as one of its inodes.
#include "tests/small_folder.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstring>

namespace {

bool WriteProcFile(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY);
    if (fd < 0) {
        return false;
    }
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written;
}

// Keeps the caller's own user and group inside the new user namespace.
bool EnterUserNamespace() {
    const std::string uid = std::to_string(getuid());
    const std::string gid = std::to_string(getgid());
    return unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && WriteProcFile("/proc/self/setgroups", "deny") &&
           WriteProcFile("/proc/self/uid_map", uid + " " + uid + " 1") &&
           WriteProcFile("/proc/self/gid_map", gid + " " + gid + " 1");
}

}  // namespace

bool MountSmallFolder(const std::string& folder, int entries) {
    if (unshare(CLONE_NEWNS) != 0 && !EnterUserNamespace()) {
        return false;
    }
    // Keep the mount from reaching the namespace the process came from.
    mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    const std::string options = "nr_inodes=" + std::to_string(entries + 1) + ",size=16m,mode=0777";
    return mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}
