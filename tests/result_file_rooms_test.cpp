// 314.159 in the rooms where users run the checker, end to end with the real program: a folder that
// the user may not write (run as a user other than root, since root may write anywhere), a read-only
// mount (whoever runs), and a folder where two users start the product at once. Each case says what
// the run shows and what 314.159 holds afterwards, read through the link where the case planted one,
// so that a link's target counts too.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/child_run.h"
#include "tests/preloaded.h"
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
        ReleaseForEveryUser(top_, AUTHEN_TEST_CHECKER, AUTHEN_TEST_RELEASE_DIR, run_);
        fs::create_directory(elsewhere_);
        chmod(elsewhere_.c_str(), 0777);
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

// Every run of a round ends normally, with the five lines, and the file holds the one whole verdict.
class ResultFileSharedFolder : public testing::TestWithParam<int> {};

TEST_P(ResultFileSharedFolder, RunsStartedTogetherEachWriteTheWholeVerdict) {
    constexpr int kRounds = 100;
    const int runsAtOnce = GetParam();
    TempFolder top;
    const std::string folder = top / "shared";
    fs::create_directory(folder);
    CopyFolderFiles(AUTHEN_TEST_RELEASE_DIR, folder);
    int failedRounds = 0;
    std::string firstFailure;
    for (int round = 0; round < kRounds; ++round) {
        unlink((folder + "/314.159").c_str());
        const std::vector<PairRun> runs = RunTogether(folder, runsAtOnce);
        const std::optional<std::string> result = ReadFileBytes(folder + "/314.159");
        bool failed = result != kEarlier;
        for (const PairRun& run : runs) {
            failed = failed || run.exitCode != 0 || run.output != ReportLines(5);
            if (failed && firstFailure.empty()) {
                firstFailure = "exit " + std::to_string(run.exitCode) + ", output:\n" + run.output +
                               "\n314.159: " + result.value_or("(none)");
            }
        }
        failedRounds += failed ? 1 : 0;
    }
    EXPECT_EQ(failedRounds, 0) << failedRounds << " of " << kRounds << " rounds failed; the first:\n"
                               << firstFailure;
}

INSTANTIATE_TEST_SUITE_P(RunsAtOnce, ResultFileSharedFolder, testing::Values(2, 8, 64));

// What another user may put under the name between the run's open, which found none, and its create:
// the create then meets it, and the run must neither write into it nor take it for its own.
struct PlantCase {
    const char* what;
    std::string plant;                  // AUTHEN_PLANT for the planter (tests/shims/result_file_planter.cpp)
    bool asRoot;                        // only where the tests run as root
    const char* message;                // the fatal report's message, or none
    std::optional<std::string> result;  // 314.159 afterwards
};

TEST(ResultFileCreate, NeverTakesWhatAppearsUnderTheNameForItsOwn) {
    TempFolder top;
    const std::string folder = top / "run";
    fs::create_directory(folder);
    CopyFolderFiles(AUTHEN_TEST_RELEASE_DIR, folder);
    const std::string notes = top / "notes";
    const std::string nobody = std::to_string(UnprivilegedUser().uid);
    const PlantCase cases[] = {
        {"a hard link to a file of the user's elsewhere", "link:" + notes, false, kAccessError, "PRECIOUS"},
        {"another user's file", "owner:" + nobody, true, kAccessError, "PRECIOUS"},
        // Another run's file, removed again by a third before the create can open it, up to the
        // create's last try.
        {"a file gone again seven times", "vanish:7", false, kNoReport, kEarlier},
        {"a file gone again at every try", "vanish:8", false, kAccessError, std::nullopt},
    };
    for (const PlantCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asRoot && geteuid() != 0) {
            std::printf("skipped: %s needs the tests to run as root\n", c.what);
            continue;
        }
        unlink((folder + "/314.159").c_str());
        WriteFileBytes(notes, "PRECIOUS");
        const Preloaded planter(AUTHEN_RESULT_FILE_PLANTER, "AUTHEN_PLANT", c.plant);
        const ProgramRun run = RunProgram(AUTHEN_TEST_CHECKER, {"L"}, folder);
        EXPECT_EQ(run.exitCode, 0);
        const std::string report = c.message != nullptr ? FullReportMasked(c.message) : "";
        EXPECT_TRUE(MatchesShape(run.output, ReportLines(5) + report)) << run.output;
        EXPECT_EQ(ReadFileBytes(folder + "/314.159"), c.result);
        EXPECT_EQ(ReadFileBytes(notes), "PRECIOUS");
    }
}

// A folder that every user may write and only an entry's owner may remove from (/tmp): another user's
// 314.159 there stays theirs, whoever runs.
class ResultFileStickyFolder : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "switching users needs the tests to run as root";
        ReleaseForEveryUser(top_, AUTHEN_TEST_CHECKER, AUTHEN_TEST_RELEASE_DIR, folder_);
        chmod(folder_.c_str(), 01777);
    }

    TempFolder top_;
    const std::string program_ = top_ / "bin/authen";
    const std::string folder_ = top_ / "sticky";
};

TEST_F(ResultFileStickyFolder, AnotherUsersRunNeverWritesRootsFile) {
    const std::string result = folder_ + "/314.159";
    WriteFileBytes(result, "PRECIOUS");
    chmod(result.c_str(), 0666);  // writable, but not the other user's own
    const ProgramRun run = RunProgramAs(UnprivilegedUser(), program_, {"L"}, folder_);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(MatchesShape(run.output, ReportLines(5) + FullReportMasked(kAccessError))) << run.output;
    EXPECT_EQ(ReadFileBytes(result), "PRECIOUS");
}

// The other user keeps making 314.159 while root's runs go on: each run either writes its verdict into
// a file of its own or ends with the fatal report, and none of the other user's files is touched (the
// other user holds each of them open and reads it back at the end).
TEST_F(ResultFileStickyFolder, RootsRunNeverWritesAnotherUsersFile) {
    constexpr int kRuns = 30;
    const std::string result = folder_ + "/314.159";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const RunUser other = UnprivilegedUser();
    const pid_t maker = fork();
    if (maker == 0) {
        close(ready[0]);
        if (setgroups(0, nullptr) != 0 || setresgid(other.gid, other.gid, other.gid) != 0 ||
            setresuid(other.uid, other.uid, other.uid) != 0) {
            _exit(125);
        }
        static volatile sig_atomic_t stop = 0;
        signal(SIGTERM, [](int) { stop = 1; });
        std::vector<int> made;
        close(ready[1]);
        while (stop == 0 && made.size() < 5000) {
            const int fd = open(result.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
            if (fd >= 0) {
                if (write(fd, "PRECIOUS", 8) != 8) _exit(124);
                fchmod(fd, 0666);
                made.push_back(fd);
            }
        }
        for (const int fd : made) {
            char bytes[16] = {};
            if (pread(fd, bytes, sizeof bytes, 0) != 8 || std::string(bytes) != "PRECIOUS") _exit(1);
        }
        _exit(made.empty() ? 2 : 0);
    }
    close(ready[1]);
    char none;
    ASSERT_EQ(read(ready[0], &none, 1), 0);  // the maker has become the other user
    close(ready[0]);
    int verdicts = 0;
    int refusals = 0;
    for (int i = 0; i < kRuns; ++i) {
        const ProgramRun run = RunProgram(program_, {"L"}, folder_);
        EXPECT_EQ(run.exitCode, 0);
        if (run.output == ReportLines(5)) {
            ++verdicts;
        } else {
            ++refusals;
            EXPECT_TRUE(MatchesShape(run.output, ReportLines(5) + FullReportMasked(kAccessError)))
                << run.output;
        }
    }
    kill(maker, SIGTERM);
    int status = 0;
    waitpid(maker, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    std::printf("%d verdicts, %d refusals\n", verdicts, refusals);
}

}  // namespace
