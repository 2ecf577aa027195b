// Preloaded into the checker: at each create of 314.159 (open with O_CREAT | O_EXCL), first puts
// something under the name, as another user racing the run would, so that the create meets it.
// AUTHEN_PLANT says what:
//   link:PATH    a hard link to PATH;
//   owner:UID    a file holding "PRECIOUS", given to UID (the run must be root's to give it away);
//   vanish:N     for the first N creates a file that is gone again when the create looks for it
//                (the next open of the name without O_CREAT removes it first).
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

using OpenFunction = int (*)(const char*, int, ...);

OpenFunction RealOpen() {
    static const auto real = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "open"));
    return real;
}

bool IsResultFile(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return std::strcmp(slash != nullptr ? slash + 1 : path, "314.159") == 0;
}

int vanishedCreates;
bool vanishAtNextOpen;

void Plant(const char* path) {
    const char* plant = std::getenv("AUTHEN_PLANT");
    if (plant == nullptr) {
        return;
    }
    if (std::strncmp(plant, "link:", 5) == 0) {
        ::link(plant + 5, path);
    } else if (std::strncmp(plant, "owner:", 6) == 0) {
        const int fd = RealOpen()(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            if (::write(fd, "PRECIOUS", 8) != 8 ||
                ::fchown(fd, static_cast<uid_t>(std::atoi(plant + 6)), -1) != 0 || ::fchmod(fd, 0666) != 0) {
                ::_exit(120);
            }
            ::close(fd);
        }
    } else if (std::strncmp(plant, "vanish:", 7) == 0 && vanishedCreates < std::atoi(plant + 7)) {
        ++vanishedCreates;
        const int fd = RealOpen()(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            ::close(fd);
        }
        vanishAtNextOpen = true;
    }
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    if (IsResultFile(path)) {
        if ((flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)) {
            Plant(path);
        } else if (vanishAtNextOpen) {
            vanishAtNextOpen = false;
            ::unlink(path);
        }
    }
    return RealOpen()(path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    return open(path, flags, mode);
}
