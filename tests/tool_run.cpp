// RunTool: the input fed by a thread of the test, the outputs into temporary files.
#include "tests/tool_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "tests/program_run.h"

namespace {

// Close-on-exec keeps this descriptor itself out of the tool; the copies that dup2 makes lack the
// flag and survive execv.
int OpenOutput(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    return fd;
}

// Takes over `fd` and closes it. `pieceBytes` must not be 0, or the loop would never advance;
// 10000 bytes in pieces of 4096 go out as 4096, 4096 and 1808.
void Feed(int fd, const std::string& bytes, std::size_t pieceBytes) {
    for (std::size_t at = 0; at < bytes.size(); at += pieceBytes) {
        const std::size_t piece = std::min(pieceBytes, bytes.size() - at);
        if (write(fd, bytes.data() + at, piece) != static_cast<ssize_t>(piece)) break;
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    close(fd);
}

}  // namespace

ToolRun RunTool(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& folder, const ToolInput& input) {
    TempFolder streams;
    const std::string outPath = input.outputPath.empty() ? streams / "out" : input.outputPath;
    const int out = OpenOutput(outPath);
    const int err = OpenOutput(streams / "err");
    int feed[2];
    if (pipe2(feed, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    // Built before the fork, so that the child has only system calls left to make.
    std::vector<char*> argv = ArgumentVector(program, arguments);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        // Opened after chdir, so a relative input path starts at `folder`, while a relative output
        // path starts at the test's own directory.
        const int in = input.inputPath.empty() ? feed[0] : open(input.inputPath.c_str(), O_RDONLY);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(input.errorsToOutput ? out : err, STDERR_FILENO);
        // Under a limit the tool gets no descriptor from the test's own parents either.
        const rlimit openFiles{input.openFiles, input.openFiles};
        // Must follow the dup2 calls, since it closes the descriptors they copy from.
        if (input.openFiles != 0 &&
            (close_range(3, ~0U, 0) != 0 || setrlimit(RLIMIT_NOFILE, &openFiles) != 0))
            _exit(126);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // With the parent's read end gone, the feeder's write fails once the tool has exited, so the
    // join below can return.
    close(feed[0]);
    close(out);
    close(err);
    // A tool that does not read its input must not block the feeder: the write fails instead.
    signal(SIGPIPE, SIG_IGN);
    // A separate thread, because input larger than the pipe holds would otherwise block the test
    // before its time limit starts.
    std::thread feeder(Feed, feed[1], input.bytes, input.pieceBytes);
    const int exitCode = WaitWithTimeLimit(pid, 20);
    feeder.join();
    ToolRun run;
    run.exitCode = exitCode;
    if (input.outputPath.empty()) run.output = ReadFileBytes(outPath).value_or("");
    run.errors = ReadFileBytes(streams / "err").value_or("");
    return run;
}
