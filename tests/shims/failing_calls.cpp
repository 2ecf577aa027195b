// Preloaded into wordsum: the call that AUTHEN_FAIL names fails as the system fails it when a limit is
// reached: memfd_create and open with EMFILE, a shared mmap with ENOMEM, fork with EAGAIN; and
// open_eio fails open as a failing disk does. Only the program's
// own calls come here; the loader's and malloc's maps do not. AUTHEN_FAIL=CALL:N lets the first N
// of those calls succeed.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

bool Failing(const char* call) {
    const char* failing = std::getenv("AUTHEN_FAIL");
    const std::size_t length = std::strlen(call);
    if (failing == nullptr || std::strncmp(failing, call, length) != 0) {
        return false;
    }
    static long succeeded = 0;
    return failing[length] == '\0' ||
           (failing[length] == ':' && succeeded++ >= std::atol(failing + length + 1));
}

template <typename Function>
Function Real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int memfd_create(const char* name, unsigned int flags) {
    if (Failing("memfd_create")) {
        errno = EMFILE;
        return -1;
    }
    return Real<int (*)(const char*, unsigned int)>("memfd_create")(name, flags);
}

extern "C" int open(const char* path, int flags, ...) {
    const bool noDescriptor = Failing("open");
    if (noDescriptor || Failing("open_eio")) {
        errno = noDescriptor ? EMFILE : EIO;
        return -1;
    }
    va_list rest;
    va_start(rest, flags);
    const auto mode = static_cast<mode_t>((flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(rest, int) : 0);
    va_end(rest);
    return Real<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}

extern "C" void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    if ((flags & MAP_SHARED) != 0 && Failing("mmap")) {
        errno = ENOMEM;
        return MAP_FAILED;
    }
    return Real<void* (*)(void*, size_t, int, int, int, off_t)>("mmap")(address, length, protection, flags,
                                                                        fd, offset);
}

extern "C" pid_t fork() {
    if (Failing("fork")) {
        errno = EAGAIN;
        return -1;
    }
    return Real<pid_t (*)()>("fork")();
}
