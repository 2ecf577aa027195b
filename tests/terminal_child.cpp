// RunOnTerminal / RunRedirected: fork, wire the standard handles, play the shell for a job, collect
// the output, wait with a deadline.
#include "tests/terminal_child.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Runs a body in a forked child and turns its wait status and output into a TerminalRun. On a
// pseudo-terminal the parent keeps the master side and loops: it reads what arrived, then checks
// whether the text shown or the echo state calls for keys, a signal or a resize, then looks for
// the child's end. For a job, a small shell sits between parent and body; it answers the job's
// stops, passes the terminal modes back as a mark inside the output, and ends the way the job
// ended. The redirected run only waits and reads a temporary file. Both waits share one time
// limit.
constexpr auto kDeadline = std::chrono::seconds(10);
// The longest wait in one round of the loops, so a delay set in milliseconds can be noticed up to
// about this much late.
constexpr int kPollMilliseconds = 50;
// Also the shell's exit code when waiting for its job fails, so a test that sees 99 knows the body
// did not end the program itself.
constexpr int kBodyReturned = 99;

// Creates the file and returns it open. The caller closes the descriptor and later passes the path
// to ReadAndRemove, which deletes the file.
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

// Opens the file anew by its path, so reading starts at the first byte wherever the child's
// descriptor stands. Call it after the child has ended, or later output is lost with the file.
std::string ReadAndRemove(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    unlink(path.c_str());
    return bytes.str();
}

// Ends with _exit, so the forked copy of the test program neither returns into the tests nor runs
// their exit handlers.
[[noreturn]] void RunBody(const std::function<void()>& body) {
    body();
    // Returning from the body means the code under test did not end the program.
    _exit(kBodyReturned);
}

constexpr char kStopOutput = '\x13';    // XOFF, Ctrl-S
constexpr char kResumeOutput = '\x11';  // XON, Ctrl-Q

// Exit code 3 gives exited true, exitCode 3 and signal 0; an end by SIGKILL gives exited false,
// exitCode -1 and signal 9.
void Finish(int status, TerminalRun& run) {
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// An empty tail matches every text, so callers first check that their trigger text is not empty.
bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Bytes written to the master arrive as if typed, so the terminal's line discipline echoes them or
// acts on control keys according to its current modes.
void Type(int master, const std::string& keys) { (void)write(master, keys.data(), keys.size()); }

void SetVariable(const char* name, const char* value) {
    if (value == nullptr) {
        unsetenv(name);
    } else {
        setenv(name, value, 1);
    }
}

// The keys of the terminal's default special characters.
char SignalKey(int signal) {
    switch (signal) {
    case SIGINT: return '\x03';
    case SIGQUIT: return '\x1c';
    case SIGTSTP: return '\x1a';
    default: std::abort();
    }
}

// Dies by the job's own signal, so the parent's waitpid on the shell reports what happened to the
// job. The default action must be restored and the signal unblocked first: RunAsJob blocks SIGTTOU
// and SIGTTIN, and a blocked signal would stay pending after raise.
[[noreturn]] void EndAsTheJobEnded(int status) {
    if (WIFSIGNALED(status)) {
        const int number = WTERMSIG(status);
        signal(number, SIG_DFL);
        sigset_t own;
        sigemptyset(&own);
        sigaddset(&own, number);
        sigprocmask(SIG_UNBLOCK, &own, nullptr);
        raise(number);
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : kBodyReturned);
}

// The shell: runs the body as a job in a process group of its own, reports a stop on the terminal
// and continues the job once; ends as the job ended.
[[noreturn]] void RunAsJob(const TerminalOptions& options, int terminal, const std::function<void()>& body) {
    // Set before the fork, so the mode is in force at the job's first write.
    if (options.tostop) {
        termios modes{};
        tcgetattr(terminal, &modes);
        modes.c_lflag |= TOSTOP;
        tcsetattr(terminal, TCSANOW, &modes);
    }
    // As a shell does: it moves the foreground and writes while a job holds it.
    sigset_t terminalStops;
    // Without the block, tcsetpgrp called from a background group would stop the caller with
    // SIGTTOU.
    sigemptyset(&terminalStops);
    sigaddset(&terminalStops, SIGTTOU);
    sigaddset(&terminalStops, SIGTTIN);
    sigset_t before;
    sigprocmask(SIG_BLOCK, &terminalStops, &before);
    const bool foreground = options.job == TerminalJob::Foreground;
    const pid_t job = fork();
    if (job == 0) {
        // Job and shell both set the process group and the foreground, so it does not matter which
        // of them runs first after the fork.
        setpgid(0, 0);
        if (foreground) {
            tcsetpgrp(terminal, getpgrp());
        }
        close(terminal);
        // The old mask comes back only after tcsetpgrp, which the job may call while still in the
        // background. The body then gets the normal treatment of background terminal access.
        sigprocmask(SIG_SETMASK, &before, nullptr);
        RunBody(body);
    }
    setpgid(job, job);
    if (foreground) {
        tcsetpgrp(terminal, job);
    }
    int status = 0;
    int stops = 0;
    for (;;) {
        // WUNTRACED makes waitpid return for a stop as well as for the end; the loop goes on until
        // the job has really ended.
        if (waitpid(job, &status, WUNTRACED) < 0) {
            if (errno == EINTR) {
                continue;
            }
            _exit(kBodyReturned);
        }
        if (!WIFSTOPPED(status)) {
            break;
        }
        ++stops;
        if (stops == 1) {
            if (options.resizeWhileStoppedRows != 0) {
                // The shell holds the terminal while its job is stopped, so the resize signals the
                // shell and not the job.
                tcsetpgrp(terminal, getpgrp());
                winsize size{};
                size.ws_col = options.resizeWhileStoppedColumns;
                size.ws_row = options.resizeWhileStoppedRows;
                ioctl(terminal, TIOCSWINSZ, &size);
            }
            // The modes are read before the job continues, since it may change them again. With
            // c_lflag 5 the mark is "<stopped lflag=5>", which TakeStopMark parses.
            termios modes{};
            tcgetattr(terminal, &modes);
            const std::string mark = kJobStoppedMark + std::to_string(modes.c_lflag) + ">";
            (void)write(terminal, mark.data(), mark.size());
            tcsetpgrp(terminal, options.continueInBackground ? getpgrp() : job);
        } else if (stops == 2 && options.continueInBackground && options.foregroundAtSecondStop) {
            tcsetpgrp(terminal, job);
        } else {
            // The negative number addresses the job's whole process group. The SIGCONT below does
            // no harm after this, and the next waitpid reports the kill.
            kill(-job, SIGKILL);
        }
        // Sent after the foreground has been settled, so a job continued in the foreground already
        // owns the terminal when it wakes.
        kill(-job, SIGCONT);
    }
    EndAsTheJobEnded(status);
}

// Takes the shell's stop mark out of the bytes once it has arrived whole.
void TakeStopMark(TerminalRun& run) {
    // The mark may arrive split over several reads; until its '>' is there nothing changes and the
    // next round tries again. From "ab<stopped lflag=5>cd" come atStop "ab", localModesAtStop 5
    // and terminal "abcd".
    const std::size_t mark = run.terminal.find(kJobStoppedMark);
    const std::size_t end = mark == std::string::npos ? mark : run.terminal.find('>', mark);
    if (end == std::string::npos) {
        return;
    }
    const std::size_t digits = mark + kJobStoppedMark.size();
    run.localModesAtStop = static_cast<tcflag_t>(std::stoul(run.terminal.substr(digits, end - digits)));
    run.atStop = run.terminal.substr(0, mark);
    run.terminal.erase(mark, end + 1 - mark);
    run.stopped = true;
}

// A changed size makes the kernel send SIGWINCH to the terminal's foreground process group.
void Resize(int master, const TerminalOptions& options) {
    winsize size{};
    size.ws_col = options.resizeColumns;
    size.ws_row = options.resizeRows;
    ioctl(master, TIOCSWINSZ, &size);
}

// The master shows the modes set on the slave side, so the parent can tell from outside that the
// program has switched echo off. A failed query counts as echo still on.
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
    // With OPOST off a newline stays one byte instead of becoming "\r\n".
    modes.c_oflag &= ~OPOST;
    modes.c_lflag |= options.localModesSet;
    tcsetattr(slave, TCSANOW, &modes);

    std::string filePath;
    const int file = options.outputToFile ? TemporaryFile(filePath) : -1;
    const bool resizes = options.resizeRows != 0;
    bool held = !options.typeWhileHeld.empty() || (resizes && options.resizeAfter.empty());
    bool resized = false;
    if (held) {
        Type(master, std::string(1, kStopOutput));
    }
    // Output still buffered here would be copied by the fork and could be written twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(master);
        // A new session starts without a controlling terminal, which lets the next call make the
        // pty the controlling one. Job control and the signal keys depend on that.
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(options.inputFromNull ? open("/dev/null", O_RDONLY) : slave, STDIN_FILENO);
        dup2(options.outputToFile ? file : slave, STDOUT_FILENO);
        SetVariable("TERM", options.term);
        SetVariable("NO_COLOR", options.noColor);
        SetVariable("TERMINFO", options.terminfo);
        // SIGQUIT and SIGXCPU, say, leave no core behind.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        if (options.job != TerminalJob::SessionLeader) {
            // Does not return. The shell keeps the slave open for its own use, while a session
            // leader needs just the copies on its standard handles.
            RunAsJob(options, slave, body);
        }
        close(slave);
        RunBody(body);
    }
    // While the parent held a slave side open, the master would not report the end of the output
    // and the loop would run to the deadline.
    close(slave);
    if (file >= 0) {
        close(file);
    }

    TerminalRun run;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    bool typing = false;
    bool signalSent = false;
    bool signalAfterContinueSent = false;
    auto lastShown = std::chrono::steady_clock::now();
    // The terminal's length once echo went off again after a stop and what the continuation wrote
    // before that has been read: keys are typed until more arrives.
    std::size_t continuedAt = std::string::npos;
    int status = 0;
    bool reaped = false;
    bool terminalOpen = true;
    // The child's end and the terminal's closing can come in either order, so the loop needs both.
    // Within a round, reading comes first so that the checks below see the newest text.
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
        bool drained = true;  // nothing was waiting to be read
        if (terminalOpen) {
            pollfd ready{master, POLLIN, 0};
            if (poll(&ready, 1, kPollMilliseconds) > 0) {
                drained = false;
                char bytes[512];
                const ssize_t count = read(master, bytes, sizeof bytes);
                if (count > 0) {
                    run.terminal.append(bytes, static_cast<std::size_t>(count));
                    lastShown = std::chrono::steady_clock::now();
                } else if (count == 0 || errno != EINTR) {
                    terminalOpen = false;  // EIO: every slave side is closed and the data drained
                }
            }
        } else {
            // With no descriptors, poll is a plain sleep that keeps the loop from spinning until
            // the child is reaped.
            poll(nullptr, 0, kPollMilliseconds);
        }
        // Keys and resize go in before XON, so they are in place when the child's held write can
        // proceed.
        if (held && !reaped && EchoOff(master)) {
            Type(master, options.typeWhileHeld);
            if (resizes && options.resizeAfter.empty()) {
                Resize(master, options);
                resized = true;
            }
            Type(master, std::string(1, kResumeOutput));
            held = false;
        }
        if (!run.stopped) {
            TakeStopMark(run);
        }
        if (resizes && !resized && !options.resizeAfter.empty() &&
            EndsWith(run.terminal, options.resizeAfter) &&
            std::chrono::steady_clock::now() - lastShown >=
                std::chrono::milliseconds(options.resizeAfterMilliseconds)) {
            Resize(master, options);
            resized = true;
        }
        if (options.signal != 0 && !signalSent && !reaped && !options.signalAfter.empty() &&
            EndsWith(run.terminal, options.signalAfter) &&
            std::chrono::steady_clock::now() - lastShown >=
                std::chrono::milliseconds(options.signalAfterMilliseconds)) {
            // A typed key becomes a signal only while the terminal has ISIG set; otherwise the
            // program reads it as a byte. The kill below reaches the foreground group whatever the
            // modes.
            if (options.signalTyped) {
                Type(master, std::string(1, SignalKey(options.signal)));
            } else {
                kill(-tcgetpgrp(master), options.signal);
            }
            signalSent = true;
        }
        if (run.stopped && continuedAt == std::string::npos && drained && EchoOff(master)) {
            continuedAt = run.terminal.size();
        }
        // Before the continuation, continuedAt is npos, which no length equals. Afterwards a
        // single further byte ends the equality and with it the typing.
        if (!options.typeAfterContinue.empty() && run.terminal.size() == continuedAt && !reaped) {
            Type(master, options.typeAfterContinue);
        }
        if (options.signalAfterContinue != 0 && !signalAfterContinueSent &&
            continuedAt != std::string::npos && !reaped) {
            kill(-tcgetpgrp(master), options.signalAfterContinue);
            signalAfterContinueSent = true;
        }
        if (!options.typeAfter.empty()) {
            // Type while the text is the last thing shown: once the program writes on, a key typed
            // after it gave the terminal back would be the terminal's echo, not the program's.
            typing = EndsWith(run.terminal, options.typeAfter) &&
                     std::chrono::steady_clock::now() - lastShown >=
                         std::chrono::milliseconds(options.typeAfterMilliseconds);
        }
        // Without typeOnce the keys go out again in each round while the text stays last.
        if (typing && !reaped && !(options.typeOnce && run.typedAfter)) {
            Type(master, options.keys);
            run.typedAfter = true;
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
    // Read through the master before it closes, so a test can see whether the program put the
    // modes back.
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
        // No terminal is attached after this, so the child stays without a controlling one.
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
        // Sleeps between the non-blocking looks at the child, which leave room for the deadline
        // check.
        poll(nullptr, 0, kPollMilliseconds);
    }
    Finish(status, run);
    run.file = ReadAndRemove(filePath);
    return run;
}
