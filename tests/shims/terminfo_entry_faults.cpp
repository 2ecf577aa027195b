// Preloaded into the checker: a terminfo entry changes between the checker's look at its name and its
// open, as a file that another user swaps would, or its reads fail or come short, as a failing disk or
// a signal makes them. AUTHEN_ENTRY_FAULT=FAULT:PATH names the entry's path and says how:
//   fifo       at the open, the name is a FIFO that nobody writes;
//   fed-fifo   at the open, a FIFO that holds the entry's own bytes, its writer gone once the open
//              has returned;
//   terminal   at the open, the process's controlling terminal goes, as a hangup takes it, and the
//              name is a link to a new pseudo-terminal; an open that makes that the process's
//              controlling terminal ends the run with exit code 121;
//   eio        every read of the entry fails with EIO;
//   eintr      every read of the entry is interrupted (EINTR) once before it reads;
//   bytewise   every read of the entry gives one byte at most.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr int kGainedTerminal = 121;

using OpenFunction = int (*)(const char*, int, ...);
using ReadFunction = ssize_t (*)(int, void*, size_t);
using CloseFunction = int (*)(int);

template <typename Function>
Function Real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

OpenFunction RealOpen() {
    static const auto real = Real<OpenFunction>("open");
    return real;
}

bool Fault(const char* kind) {
    const char* fault = std::getenv("AUTHEN_ENTRY_FAULT");
    const std::size_t length = std::strlen(kind);
    return fault != nullptr && std::strncmp(fault, kind, length) == 0 && fault[length] == ':';
}

bool IsEntry(const char* path) {
    const char* fault = std::getenv("AUTHEN_ENTRY_FAULT");
    const char* entry = fault != nullptr ? std::strchr(fault, ':') : nullptr;
    return entry != nullptr && std::strcmp(path, entry + 1) == 0;
}

int entryFile = -1;
bool interrupted = false;
// The pipe's capacity: the entry must go in whole before anyone reads.
char entryBytes[65536];

bool HasControllingTerminal() {
    const int terminal = RealOpen()("/dev/tty", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (terminal >= 0) {
        close(terminal);
    }
    return terminal >= 0;
}

// The FIFO's writer, with the entry's bytes already in the pipe.
int FedFifo(const char* path) {
    const int file = RealOpen()(path, O_RDONLY | O_CLOEXEC);
    const ssize_t length = file >= 0 ? Real<ReadFunction>("read")(file, entryBytes, sizeof entryBytes) : -1;
    if (file >= 0) {
        close(file);
    }
    if (length <= 0 || unlink(path) != 0 || mkfifo(path, 0644) != 0) {
        _exit(120);
    }
    const int writer = RealOpen()(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (writer < 0 || write(writer, entryBytes, static_cast<size_t>(length)) != length) {
        _exit(120);
    }
    return writer;
}

// TIOCNOTTY of the session's leader sends SIGHUP and SIGCONT to the terminal's foreground, the
// program's own group: both are ignored for that while, so that neither reaches the program.
void LetTheTerminalGo() {
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    struct sigaction hangup {};
    struct sigaction continued {};
    const int terminal = RealOpen()("/dev/tty", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (terminal < 0 || sigaction(SIGHUP, &ignored, &hangup) != 0 ||
        sigaction(SIGCONT, &ignored, &continued) != 0 || ioctl(terminal, TIOCNOTTY) != 0 ||
        sigaction(SIGHUP, &hangup, nullptr) != 0 || sigaction(SIGCONT, &continued, nullptr) != 0) {
        _exit(120);
    }
    close(terminal);
}

void LinkToNewTerminal(const char* path) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    const char* slave =
        master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0 ? ptsname(master) : nullptr;
    // The master stays open for the rest of the run, so that the slave can be opened.
    if (slave == nullptr || unlink(path) != 0 || symlink(slave, path) != 0) {
        _exit(120);
    }
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    if (!IsEntry(path) || (flags & O_CREAT) != 0) {
        return RealOpen()(path, flags, mode);
    }
    int writer = -1;
    if (Fault("fifo")) {
        if (unlink(path) != 0 || mkfifo(path, 0644) != 0) {
            _exit(120);
        }
    } else if (Fault("fed-fifo")) {
        writer = FedFifo(path);
    } else if (Fault("terminal")) {
        LetTheTerminalGo();
        LinkToNewTerminal(path);
    }
    const bool hadTerminal = HasControllingTerminal();
    const int file = RealOpen()(path, flags, mode);
    if (!hadTerminal && HasControllingTerminal()) {
        _exit(kGainedTerminal);
    }
    if (writer >= 0) {
        close(writer);
    }
    entryFile = file;
    return file;
}

extern "C" ssize_t read(int fd, void* bytes, size_t count) {
    static const auto real = Real<ReadFunction>("read");
    if (fd < 0 || fd != entryFile) {
        return real(fd, bytes, count);
    }
    if (Fault("eio")) {
        errno = EIO;
        return -1;
    }
    if (Fault("eintr")) {
        interrupted = !interrupted;
        if (interrupted) {
            errno = EINTR;
            return -1;
        }
    }
    return real(fd, bytes, Fault("bytewise") && count > 1 ? 1 : count);
}

extern "C" int close(int fd) {
    static const auto real = Real<CloseFunction>("close");
    if (fd >= 0 && fd == entryFile) {
        entryFile = -1;
    }
    return real(fd);
}
