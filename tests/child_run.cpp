// RunInChild: fork, standard output to a temporary file, wait.
#include "tests/child_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

ChildRun RunInChild(const std::function<void()>& body) {
    char path[] = "/tmp/authen-child-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        std::perror("mkstemp");
        std::abort();
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fd, STDOUT_FILENO);
        const int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, STDIN_FILENO);
        body();
        // Returning from the body means the code under test did not end the program.
        std::fflush(nullptr);
        _exit(99);
    }
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    ChildRun run;
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    run.output = bytes.str();
    unlink(path);
    return run;
}
