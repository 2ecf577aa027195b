// End-to-end helpers: temporary folders holding a release, and runs of the real programs in them.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

struct ProgramRun {
    int exitCode = -1;  // -1: did not exit normally
    std::string output;
};

// Runs `program` with `arguments` in `folder`, standard output to a file, standard input from
// /dev/null, under a time limit of 20 s.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& folder);

// Who a program runs as where root and other users differ: the user nobody when the tests run as
// root, else the user running them.
struct RunUser {
    uid_t uid;
    gid_t gid;
};
RunUser UnprivilegedUser();

// As RunProgram, as `user` (with no supplementary groups); the program and the folder must be
// reachable for that user.
ProgramRun RunProgramAs(const RunUser& user, const std::string& program,
                        const std::vector<std::string>& arguments, const std::string& folder);

// As RunProgram, but standard output is a pipe whose reader has gone away before the program starts
// (`authen L | head -1` once head has left), so `output` stays empty.
ProgramRun RunProgramWithoutReader(const std::string& program, const std::vector<std::string>& arguments,
                                   const std::string& folder);

// A host program's output with LF line ends as the DOS program writes it, with CR LF.
std::string WithCrLf(const std::string& text);

// `program` and `arguments` as execv takes them; the strings must outlive the vector.
std::vector<char*> ArgumentVector(const std::string& program, const std::vector<std::string>& arguments);

// Waits for the child `pid` for up to `seconds`, then kills it; gives back its exit code, or -1 when it
// did not exit normally.
int WaitWithTimeLimit(int pid, int seconds);

void CopyFolderFiles(const std::string& from, const std::string& to);

// A copy of `checker` at `top`/bin/authen, and `folder` made and given the files of `release`, where
// every user reaches them (for runs as another user); gives back the copy's path.
std::string ReleaseForEveryUser(const TempFolder& top, const std::string& checker, const std::string& release,
                                const std::string& folder);
std::optional<std::string> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// Changes the file's first byte, which enters its word sum whatever its size.
void DamageFile(const std::string& path);
