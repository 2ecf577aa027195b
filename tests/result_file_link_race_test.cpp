// The real race of the hard link: while runs of the checker go on in a folder that another user may
// write, that user keeps linking a file of the running user's to 314.159. With fs.protected_hardlinks
// at 0 any user may link any file; the file must keep its bytes whatever the setting. The test changes
// that machine-wide setting, so it runs only when AUTHEN_TEST_MAY_SET_PROTECTED_HARDLINKS=1 says it may
// (as root, alone: CTest runs it serially), and puts the setting back.
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/program_run.h"
#include "tests/release_texts.h"
#include "tests/report_place.h"

namespace fs = std::filesystem;

namespace {

const char kSetting[] = "/proc/sys/fs/protected_hardlinks";

std::string ReadSetting() {
    std::string value;
    std::ifstream(kSetting) >> value;
    return value;
}

bool WriteSetting(const std::string& value) {
    std::ofstream out(kSetting);
    out << value << "\n";
    out.close();
    return !out.fail() && ReadSetting() == value;
}

// Forks a process that acts as `user` and links `target` to `name` over and over until SIGTERM.
pid_t StartLinking(const RunUser& user, const std::string& target, const std::string& name) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(user.gid, user.gid, user.gid) != 0 ||
            setresuid(user.uid, user.uid, user.uid) != 0) {
            _exit(125);
        }
        for (;;) link(target.c_str(), name.c_str());
    }
    return pid;
}

class ResultFileLinkRace : public testing::Test {
protected:
    void SetUp() override {
        const char* allowed = std::getenv("AUTHEN_TEST_MAY_SET_PROTECTED_HARDLINKS");
        if (allowed == nullptr || std::string(allowed) != "1") {
            GTEST_SKIP()
                << "changes fs.protected_hardlinks: set AUTHEN_TEST_MAY_SET_PROTECTED_HARDLINKS=1 to run";
        }
        if (geteuid() != 0) GTEST_SKIP() << "changing fs.protected_hardlinks and users needs root";
        previous_ = ReadSetting();
        ASSERT_TRUE(WriteSetting("0")) << "fs.protected_hardlinks cannot be set here";
        ReleaseForEveryUser(top_, AUTHEN_TEST_CHECKER, AUTHEN_TEST_RELEASE_DIR, folder_);
        chmod(folder_.c_str(), 01777);
    }
    void TearDown() override {
        if (!previous_.empty()) {
            EXPECT_TRUE(WriteSetting(previous_)) << "fs.protected_hardlinks not put back";
        }
    }

    // `runs` runs as `runner` while `linker` links the runner's file: it keeps its bytes, and each
    // run either writes its verdict into a file of its own or ends with the fatal report.
    void Race(const RunUser& runner, const RunUser& linker) {
        constexpr int kRuns = 20;
        const std::string notes = top_ / "notes";
        WriteFileBytes(notes, "PRECIOUS");
        ASSERT_EQ(chown(notes.c_str(), runner.uid, runner.gid), 0);
        chmod(notes.c_str(), 0644);
        const pid_t linking = StartLinking(linker, notes, folder_ + "/314.159");
        int refusals = 0;
        for (int i = 0; i < kRuns; ++i) {
            const ProgramRun run = RunProgramAs(runner, program_, {"L"}, folder_);
            EXPECT_EQ(run.exitCode, 0);
            if (run.output != ReportLines(5)) {
                ++refusals;
                EXPECT_TRUE(
                    MatchesShape(run.output, ReportLines(5) + FullReportMasked("Path/File access error")))
                    << run.output;
            }
        }
        kill(linking, SIGKILL);
        waitpid(linking, nullptr, 0);
        EXPECT_EQ(ReadFileBytes(notes), "PRECIOUS");
        std::printf("%d of %d runs refused the link\n", refusals, kRuns);
        unlink((folder_ + "/314.159").c_str());
    }

    std::string previous_;
    TempFolder top_;
    const std::string program_ = top_ / "bin/authen";
    const std::string folder_ = top_ / "shared";
};

TEST_F(ResultFileLinkRace, RootsFileKeepsItsBytesWhileAnotherUserLinksIt) {
    Race({0, 0}, UnprivilegedUser());
}

// Root may link any file, whatever the setting.
TEST_F(ResultFileLinkRace, AUsersFileKeepsItsBytesWhileRootLinksIt) { Race(UnprivilegedUser(), {0, 0}); }

}  // namespace
