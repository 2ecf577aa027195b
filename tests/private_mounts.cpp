// Private mounts: tmpfs counts the folder itself as one of its inodes; a read-only bind mount keeps
// the flags of the mount it copies, which a user namespace may not drop.
#include "tests/private_mounts.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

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

bool EnterPrivateMountNamespace() {
    if (unshare(CLONE_NEWNS) != 0 && !EnterUserNamespace()) {
        return false;
    }
    // Keep the mounts from reaching the namespace the process came from.
    mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    return true;
}

}  // namespace

bool MountSmallFolder(const std::string& folder, int entries) {
    if (!EnterPrivateMountNamespace()) {
        return false;
    }
    const std::string options = "nr_inodes=" + std::to_string(entries + 1) + ",size=16m,mode=0777";
    return mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

bool MountFolderReadOnly(const std::string& folder) {
    struct statvfs status;
    if (statvfs(folder.c_str(), &status) != 0 || !EnterPrivateMountNamespace()) {
        return false;
    }
    unsigned long kept = 0;
    if ((status.f_flag & ST_NOSUID) != 0) kept |= MS_NOSUID;
    if ((status.f_flag & ST_NODEV) != 0) kept |= MS_NODEV;
    if ((status.f_flag & ST_NOEXEC) != 0) kept |= MS_NOEXEC;
    if ((status.f_flag & ST_NOATIME) != 0) kept |= MS_NOATIME;
    if ((status.f_flag & ST_NODIRATIME) != 0) kept |= MS_NODIRATIME;
    if ((status.f_flag & ST_RELATIME) != 0) kept |= MS_RELATIME;
    return mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY | kept, nullptr) == 0;
}
