// RunOnTerminal / RunRedirected: fork, wire the standard handles, collect the output, wait with a deadline.
#include "tests/terminal_child.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr auto kDeadline = std::chrono::seconds(10);
constexpr int kPollMilliseconds = 50;
constexpr int kBodyReturned = 99;

int TemporaryFile(std::string& path) {
    char name[] = "/tmp/authen-terminal-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) {
        std::perror("mkstemp");
        std::abort();
    }
    path = name;
    return fd;
}

std::string ReadAndRemove(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    unlink(path.c_str());
    return bytes.str();
}

[[noreturn]] void RunBody(const std::function<void()>& body) {
    body();
    // Returning from the body means the code under test did not end the program.
    _exit(kBodyReturned);
}

constexpr char kStopOutput = '\x13';    // XOFF, Ctrl-S
constexpr char kResumeOutput = '\x11';  // XON, Ctrl-Q

void Finish(int status, TerminalRun& run) {
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void Type(int master, const std::string& keys) { (void)write(master, keys.data(), keys.size()); }

bool EchoOff(int master) {
    termios modes{};
    return tcgetattr(master, &modes) == 0 && (modes.c_lflag & ECHO) == 0;
}

}  // namespace

TerminalRun RunOnTerminal(const TerminalOptions& options, const std::function<void()>& body) {
    int master = -1;
    int slave = -1;
    winsize size{};
    size.ws_col = options.columns;
    size.ws_row = options.rows;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        std::perror("openpty");
        std::abort();
    }
    termios modes{};
    tcgetattr(slave, &modes);
    modes.c_oflag &= ~OPOST;
    tcsetattr(slave, TCSANOW, &modes);

    std::string filePath;
    const int file = options.outputToFile ? TemporaryFile(filePath) : -1;
    bool held = !options.typeWhileHeld.empty();
    if (held) {
        Type(master, std::string(1, kStopOutput));
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(master);
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(options.inputFromNull ? open("/dev/null", O_RDONLY) : slave, STDIN_FILENO);
        dup2(options.outputToFile ? file : slave, STDOUT_FILENO);
        close(slave);
        RunBody(body);
    }
    close(slave);
    if (file >= 0) {
        close(file);
    }

    TerminalRun run;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    bool typing = false;
    bool signalSent = false;
    int status = 0;
    bool reaped = false;
    bool terminalOpen = true;
    while (!reaped || terminalOpen) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            Finish(status, run);
            close(master);
            if (!filePath.empty()) {
                run.file = ReadAndRemove(filePath);
            }
            return run;
        }
        if (terminalOpen) {
            pollfd ready{master, POLLIN, 0};
            if (poll(&ready, 1, kPollMilliseconds) > 0) {
                char bytes[512];
                const ssize_t count = read(master, bytes, sizeof bytes);
                if (count > 0) {
                    run.terminal.append(bytes, static_cast<std::size_t>(count));
                } else if (count == 0 || errno != EINTR) {
                    terminalOpen = false;  // EIO: every slave side is closed and the data drained
                }
            }
        } else {
            poll(nullptr, 0, kPollMilliseconds);
        }
        if (held && !reaped && EchoOff(master)) {
            Type(master, options.typeWhileHeld);
            Type(master, std::string(1, kResumeOutput));
            held = false;
        }
        if (options.signal != 0 && !signalSent && !reaped && !options.signalAfter.empty() &&
            EndsWith(run.terminal, options.signalAfter)) {
            kill(pid, options.signal);
            signalSent = true;
        }
        if (!options.typeAfter.empty()) {
            // Type while the text is the last thing shown: once the program writes on, a key typed
            // after it gave the terminal back would be the terminal's echo, not the program's.
            typing = EndsWith(run.terminal, options.typeAfter);
        }
        if (typing && !reaped) {
            Type(master, "k");
        }
        if (!reaped && waitpid(pid, &status, WNOHANG) == pid) {
            reaped = true;
            Finish(status, run);
            // The child's output may still sit in the pty; read until EIO, then stop.
            if (!terminalOpen) {
                break;
            }
        }
    }
    termios finalModes{};
    tcgetattr(master, &finalModes);
    run.finalLocalModes = finalModes.c_lflag;
    close(master);
    if (!filePath.empty()) {
        run.file = ReadAndRemove(filePath);
    }
    return run;
}

TerminalRun RunRedirected(const std::function<void()>& body) {
    std::string filePath;
    const int file = TemporaryFile(filePath);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        dup2(file, STDOUT_FILENO);
        dup2(open("/dev/null", O_RDONLY), STDIN_FILENO);
        RunBody(body);
    }
    close(file);
    TerminalRun run;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            run.file = ReadAndRemove(filePath);
            return run;
        }
        poll(nullptr, 0, kPollMilliseconds);
    }
    Finish(status, run);
    run.file = ReadAndRemove(filePath);
    return run;
}
