// TempFolder, RunProgram and file helpers for the end-to-end tests.
#include "tests/program_run.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    char pattern[] = "/tmp/authen-test-XXXXXX";
    // mkdtemp writes the unique name over the six X in place, so the pattern is a writable array,
    // and it creates the folder with mode 0700, closed to other users.
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // The error_code overloads keep a failed cleanup from throwing out of the destructor.
    std::error_code ignored;
    // Tests may leave read-only files or folders behind.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

std::vector<char*> ArgumentVector(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    // The pointers lead into the callers' strings, without a copy; execv asks for char* but leaves
    // the characters alone, hence the casts.
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

namespace {

// Runs `program` in `folder` with standard output on `out` and standard input from /dev/null, under
// a time limit of 20 s, as `user` when given; gives back the exit code, or -1.
int Launch(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
           int out, const RunUser* user = nullptr) {
    // Built before the fork, so that the child has only system calls left to make before execv.
    std::vector<char*> argv = ArgumentVector(program, arguments);
    const pid_t pid = fork();
    if (pid == 0) {
        // Only root can become another user; any other user already is the one UnprivilegedUser gives.
        if (user != nullptr && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setresgid(user->gid, user->gid, user->gid) != 0 ||
             setresuid(user->uid, user->uid, user->uid) != 0)) {
            // Groups go first and the user last, since a process that has given up root may no
            // longer change its groups. _exit leaves the stdio buffers copied from the parent
            // unflushed.
            _exit(125);
        }
        // Entered after the change of user, so the folder must be reachable with that user's
        // rights.
        if (chdir(folder.c_str()) != 0) _exit(126);
        const int in = open("/dev/null", O_RDONLY);
        // The descriptor made by dup2 does not inherit close-on-exec, so standard output survives
        // execv though `out` itself is closed there.
        dup2(out, STDOUT_FILENO);
        dup2(in, STDIN_FILENO);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return WaitWithTimeLimit(pid, 20);
}

}  // namespace

int WaitWithTimeLimit(int pid, int seconds) {
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // With WNOHANG, 0 means the child is still running, so the loop polls every 2 ms until it ends
    // or the deadline passes.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Collects the killed child, so no zombie stays; its status then tells of a signal,
            // which gives -1 below.
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        // "a\nb" becomes "a\r\nb"; a CR already there is kept, so "\r\n" would become "\r\r\n".
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

namespace {

ProgramRun RunWithOutputFile(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& folder, const RunUser* user) {
    // Beside the folder, not in it: for /tmp/x/run this is /tmp/x/run.out. The run thus finds no
    // extra file, and a folder closed to writing does not matter. Two runs at once in one folder
    // would share the name.
    const std::string outPath = folder + "/../" + fs::path(folder).filename().string() + ".out";
    // Opened by the parent under its own rights; the child inherits the descriptor even when it
    // changes user.
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ProgramRun run;
    run.exitCode = Launch(program, arguments, folder, out, user);
    close(out);
    run.output = ReadFileBytes(outPath).value_or("");
    unlink(outPath.c_str());
    return run;
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& folder) {
    return RunWithOutputFile(program, arguments, folder, nullptr);
}

RunUser UnprivilegedUser() {
    if (geteuid() != 0) return {geteuid(), getegid()};
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) throw std::runtime_error("no user nobody to run as");
    return {nobody->pw_uid, nobody->pw_gid};
}

ProgramRun RunProgramAs(const RunUser& user, const std::string& program,
                        const std::vector<std::string>& arguments, const std::string& folder) {
    return RunWithOutputFile(program, arguments, folder, &user);
}

ProgramRun RunProgramWithoutReader(const std::string& program, const std::vector<std::string>& arguments,
                                   const std::string& folder) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    // Closed before the fork, so no process holds a read end and the program's first write meets a
    // broken pipe.
    close(ends[0]);
    ProgramRun run;
    run.exitCode = Launch(program, arguments, folder, ends[1]);
    close(ends[1]);
    return run;
}

void CopyFolderFiles(const std::string& from, const std::string& to) {
    for (const auto& entry : fs::directory_iterator(from)) {
        // Subfolders and dot files are left out.
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') {
            fs::copy_file(entry.path(), fs::path(to) / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
        }
    }
}

std::string ReleaseForEveryUser(const TempFolder& top, const std::string& checker, const std::string& release,
                                const std::string& folder) {
    const std::string program = top / "bin/authen";
    fs::create_directories(top / "bin");
    // Throws when the copy already exists, so one TempFolder takes one call.
    fs::copy_file(checker, program);
    chmod(program.c_str(), 0755);
    // Opens the 0700 folder from mkdtemp, which other users could not pass through.
    chmod(top.path().c_str(), 0755);
    fs::create_directory(folder);
    CopyFolderFiles(release, folder);
    return program;
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened, or a link to a missing name, gives nullopt; an empty file
    // gives an empty string.
    if (!in) return std::nullopt;
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void DamageFile(const std::string& path) {
    std::string bytes = ReadFileBytes(path).value();
    // Flips the lowest bit, 41h to 40h for example: the size stays, and a second call restores the
    // byte. The file must hold at least one byte.
    bytes[0] = static_cast<char>(bytes[0] ^ 0x01);
    WriteFileBytes(path, bytes);
}
