// 314.159 in the rooms where users run the checker, end to end with the real program: a folder that
// the user may not write (run as a user other than root, since root may write anywhere), a read-only
// mount (whoever runs), and a folder where two users start the product at once. Each case says what
// the run shows and what 314.159 holds afterwards, read through the link where the case planted one,
// so that a link's target counts too.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/child_run.h"
#include "tests/private_mounts.h"
#include "tests/program_run.h"
#include "tests/release_texts.h"
#include "tests/report_place.h"

namespace fs = std::filesystem;

namespace {

constexpr int kNoRoom = 77;

enum class Room {
    FolderNotWritable,  // the folder is 0555, and the program runs as a user other than root
    ReadOnlyMount,      // the folder is mounted read-only; the program runs as the tests do
};

// What stands at 314.159 before the run.
enum class Earlier {
    Nothing,
    OwnFile,              // a file of the running user's, writable
    ReadOnlyFile,         // a file of the running user's without write permission
    ForeignFile,          // root's file, writable by root alone (only where the tests run as root)
    ForeignWritableFile,  // root's file that every user may write (only where the tests run as root)
    HardLinkToFile,       // a second name of a writable file of the running user's in another folder
    LinkToFile,           // a link to a writable file of the running user's in another folder
    LinkToNothing,        // a link to a missing name in a folder where the running user may create files
};

struct RoomCase {
    const char* name;
    Room room;
    Earlier earlier;
    bool fileTwoDamaged;                // a listing failure: the run writes no result file
    const char* message;                // the fatal report's message after the five lines, or none
    std::optional<std::string> result;  // 314.159 afterwards, read through a link
};

void PrintTo(const RoomCase& c, std::ostream* out) { *out << c.name; }

const std::string kEarlier = "-1\r\n";
const std::string kTarget = "kept";

class ResultFileRoom : public testing::TestWithParam<RoomCase> {
protected:
    void SetUp() override {
        // Every user must reach the program and the folders for the unprivileged runs.
        fs::create_directories(top_ / "bin");
        fs::copy_file(AUTHEN_TEST_CHECKER, program_);
        chmod(program_.c_str(), 0755);
        fs::create_directory(run_);
        fs::create_directory(elsewhere_);
        chmod(top_.path().c_str(), 0755);
        chmod(elsewhere_.c_str(), 0777);
        CopyFolderFiles(AUTHEN_TEST_RELEASE_DIR, run_);
    }
    void TearDown() override { chmod(run_.c_str(), 0755); }

    // Leaves `path` to the running user of the room.
    void GiveToRunner(const std::string& path) const {
        const RunUser user =
            GetParam().room == Room::FolderNotWritable ? UnprivilegedUser() : RunUser{geteuid(), getegid()};
        ASSERT_EQ(lchown(path.c_str(), user.uid, user.gid), 0) << path;
    }

    void Prepare(const RoomCase& c) const {
        const std::string result = run_ + "/314.159";
        switch (c.earlier) {
        case Earlier::Nothing: break;
        case Earlier::OwnFile:
        case Earlier::ForeignFile:
        case Earlier::ForeignWritableFile:
            WriteFileBytes(result, kEarlier);
            if (c.earlier == Earlier::OwnFile) GiveToRunner(result);
            if (c.earlier == Earlier::ForeignWritableFile) chmod(result.c_str(), 0666);
            break;
        case Earlier::ReadOnlyFile:
            WriteFileBytes(result, kEarlier);
            GiveToRunner(result);
            chmod(result.c_str(), 0444);
            break;
        case Earlier::LinkToFile:
            WriteFileBytes(elsewhere_ + "/target", kTarget);
            GiveToRunner(elsewhere_ + "/target");
            ASSERT_EQ(symlink((elsewhere_ + "/target").c_str(), result.c_str()), 0);
            break;
        case Earlier::LinkToNothing:
            ASSERT_EQ(symlink((elsewhere_ + "/target").c_str(), result.c_str()), 0);
            break;
        case Earlier::HardLinkToFile:
            WriteFileBytes(elsewhere_ + "/target", kTarget);
            GiveToRunner(elsewhere_ + "/target");
            ASSERT_EQ(link((elsewhere_ + "/target").c_str(), result.c_str()), 0);
            break;
        }
        if (c.fileTwoDamaged) DamageFile(run_ + "/" + kDiskNames[1]);
        if (c.room == Room::FolderNotWritable) chmod(run_.c_str(), 0555);
    }

    // The listing run in the room; nullopt when this system gives no such room.
    std::optional<ProgramRun> RunInRoom(Room room) const {
        if (room == Room::FolderNotWritable) {
            return RunProgramAs(UnprivilegedUser(), program_, {"L"}, run_);
        }
        const std::string folder = run_;
        const std::string program = program_;
        const ChildRun child = RunInChild([&folder, &program] {
            if (!MountFolderReadOnly(folder)) _exit(kNoRoom);
            const ProgramRun checker = RunProgram(program, {"L"}, folder);
            std::fwrite(checker.output.data(), 1, checker.output.size(), stdout);
            std::fflush(stdout);
            _exit(checker.exitCode);
        });
        if (child.exitCode == kNoRoom) return std::nullopt;
        return ProgramRun{child.exitCode, child.output};
    }

    TempFolder top_;
    const std::string program_ = top_ / "bin/authen";
    const std::string run_ = top_ / "run";
    const std::string elsewhere_ = top_ / "elsewhere";
};

TEST_P(ResultFileRoom, ShowsTheCauseAndLeavesTheResultFileAsTheRulesSay) {
    const RoomCase& c = GetParam();
    if ((c.earlier == Earlier::ForeignFile || c.earlier == Earlier::ForeignWritableFile) && geteuid() != 0) {
        GTEST_SKIP() << "a file of another user's needs the tests to run as root";
    }
    Prepare(c);
    if (HasFatalFailure()) return;
    const std::optional<ProgramRun> run = RunInRoom(c.room);
    if (!run) GTEST_SKIP() << "no mount namespace to be had here for a read-only mount";

    EXPECT_EQ(run->exitCode, 0);
    const std::string lines = c.fileTwoDamaged ? ReportLines(5, {2}) : ReportLines(5);
    const std::string report = c.message != nullptr ? FullReportMasked(c.message) : "";
    EXPECT_TRUE(MatchesShape(run->output, lines + report)) << run->output;
    EXPECT_EQ(ReadFileBytes(run_ + "/314.159"), c.result);
    if (c.earlier == Earlier::LinkToFile || c.earlier == Earlier::LinkToNothing) {
        EXPECT_TRUE(fs::is_symlink(run_ + "/314.159"));
    }
}

const char* const kPermissionDenied = "Permission denied";
const char* const kAccessError = "Path/File access error";
const char* const kNoReport = nullptr;

INSTANTIATE_TEST_SUITE_P(
    Cases, ResultFileRoom,
    testing::Values(
        // A folder the user may not write: no new file, and nothing written through a link.
        RoomCase{"FolderNotWritableRefusesTheNewFile", Room::FolderNotWritable, Earlier::Nothing, false,
                 kPermissionDenied, std::nullopt},
        RoomCase{"FolderNotWritableStillTakesTheUsersOwnFile", Room::FolderNotWritable, Earlier::OwnFile,
                 false, kNoReport, "-1\r\n"},
        // Its -1 cannot be removed, so it is cut: a failed run leaves no -1 standing for it.
        RoomCase{"FolderNotWritableCutsTheUsersOwnEarlierFile", Room::FolderNotWritable, Earlier::OwnFile,
                 true, kNoReport, ""},
        // Neither removed nor written: it stays.
        RoomCase{"FolderNotWritableKeepsAReadOnlyEarlierFile", Room::FolderNotWritable, Earlier::ReadOnlyFile,
                 true, kNoReport, kEarlier},
        RoomCase{"FolderNotWritableRefusesAnotherUsersFile", Room::FolderNotWritable, Earlier::ForeignFile,
                 false, kPermissionDenied, kEarlier},
        RoomCase{"FolderNotWritableNeverWritesThroughALinkToAFile", Room::FolderNotWritable,
                 Earlier::LinkToFile, false, kAccessError, kTarget},
        // A file the user may write, but not the run's own: another name reaches it, or another user
        // owns it. It is neither cut at the start nor written.
        RoomCase{"FolderNotWritableNeverWritesThroughAHardLink", Room::FolderNotWritable,
                 Earlier::HardLinkToFile, false, kAccessError, kTarget},
        RoomCase{"FolderNotWritableNeverCutsThroughAHardLink", Room::FolderNotWritable,
                 Earlier::HardLinkToFile, true, kNoReport, kTarget},
        RoomCase{"FolderNotWritableNeverWritesAnotherUsersWritableFile", Room::FolderNotWritable,
                 Earlier::ForeignWritableFile, false, kAccessError, kEarlier},
        RoomCase{"FolderNotWritableNeverCutsAnotherUsersWritableFile", Room::FolderNotWritable,
                 Earlier::ForeignWritableFile, true, kNoReport, kEarlier},
        RoomCase{"FolderNotWritableNeverCreatesThroughALinkToAMissingName", Room::FolderNotWritable,
                 Earlier::LinkToNothing, false, kAccessError, std::nullopt},
        // A read-only mount refuses every write, root's too.
        RoomCase{"ReadOnlyMountRefusesTheNewFile", Room::ReadOnlyMount, Earlier::Nothing, false,
                 kPermissionDenied, std::nullopt},
        RoomCase{"ReadOnlyMountRefusesAndKeepsAnEarlierFile", Room::ReadOnlyMount, Earlier::OwnFile, false,
                 kPermissionDenied, kEarlier},
        // The file's own read-only comes first, as anywhere.
        RoomCase{"ReadOnlyMountNamesAReadOnlyEarlierFileAsSuch", Room::ReadOnlyMount, Earlier::ReadOnlyFile,
                 false, kAccessError, kEarlier},
        RoomCase{"ReadOnlyMountNeverWritesThroughALinkToAFile", Room::ReadOnlyMount, Earlier::LinkToFile,
                 false, kAccessError, kTarget},
        RoomCase{"ReadOnlyMountNeverCreatesThroughALinkToAMissingName", Room::ReadOnlyMount,
                 Earlier::LinkToNothing, false, kAccessError, std::nullopt}),
    [](const testing::TestParamInfo<RoomCase>& param) { return std::string(param.param.name); });

// Several users starting the product from one shared folder: two runs started at the same moment,
// with no 314.159 there, each find none at the open and race to create it. The loser of the race must
// still write its verdict (the same bytes), not end with a fatal report.
struct PairRun {
    int exitCode;
    std::string output;
};

// Starts `count` runs of the checker in listing mode in `folder`, held at a barrier until all are
// forked, and gives back how each ended.
std::vector<PairRun> RunTogether(const std::string& folder, int count) {
    int barrier[2];
    EXPECT_EQ(pipe2(barrier, O_CLOEXEC), 0);
    std::vector<pid_t> pids;
    std::vector<std::string> outputs;
    for (int i = 0; i < count; ++i) {
        outputs.push_back(folder + "/../run" + std::to_string(i) + ".out");
        const pid_t pid = fork();
        if (pid == 0) {
            close(barrier[1]);
            const int out = open(outputs.back().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int in = open("/dev/null", O_RDONLY);
            char none;
            if (out < 0 || in < 0 || chdir(folder.c_str()) != 0 || read(barrier[0], &none, 1) != 0) {
                _exit(126);
            }
            dup2(out, STDOUT_FILENO);
            dup2(in, STDIN_FILENO);
            const std::string program = AUTHEN_TEST_CHECKER;
            std::vector<char*> argv = ArgumentVector(program, {"L"});
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        pids.push_back(pid);
    }
    close(barrier[0]);
    close(barrier[1]);  // every run goes at once
    std::vector<PairRun> runs;
    for (std::size_t i = 0; i < pids.size(); ++i) {
        const int exitCode = WaitWithTimeLimit(pids[i], 20);
        runs.push_back({exitCode, ReadFileBytes(outputs[i]).value_or("")});
        unlink(outputs[i].c_str());
    }
    return runs;
}

TEST(ResultFileSharedFolder, TwoRunsStartedTogetherBothWriteTheWholeVerdict) {
    constexpr int kPairs = 200;
    TempFolder top;
    const std::string folder = top / "shared";
    fs::create_directory(folder);
    CopyFolderFiles(AUTHEN_TEST_RELEASE_DIR, folder);
    int failedPairs = 0;
    std::string firstFailure;
    for (int pair = 0; pair < kPairs; ++pair) {
        unlink((folder + "/314.159").c_str());
        const std::vector<PairRun> runs = RunTogether(folder, 2);
        const std::optional<std::string> result = ReadFileBytes(folder + "/314.159");
        bool failed = result != kEarlier;
        for (const PairRun& run : runs) {
            failed = failed || run.exitCode != 0 || run.output != ReportLines(5);
            if (failed && firstFailure.empty()) {
                firstFailure = "exit " + std::to_string(run.exitCode) + ", output:\n" + run.output +
                               "\n314.159: " + result.value_or("(none)");
            }
        }
        failedPairs += failed ? 1 : 0;
    }
    EXPECT_EQ(failedPairs, 0) << failedPairs << " of " << kPairs << " pairs failed; the first:\n"
                              << firstFailure;
}

}  // namespace
