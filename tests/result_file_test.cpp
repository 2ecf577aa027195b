// 314.159 refused, end to end: a read-only file left by an earlier run, whoever runs the program; a
// folder with no room for a new entry; the folder removed, or a link planted in the file's place,
// while the run goes on. Each ends with the full fatal error report after the run's own output, and
// an earlier file, or a link's target, keeps its content.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "check/check_run.h"
#include "platform/host/interrupt.h"
#include "platform/host/program_start.h"
#include "platform/shared/sequential_file.h"
#include "tests/child_run.h"
#include "tests/program_run.h"
#include "tests/release_texts.h"
#include "tests/report_place.h"
#include "tests/scripted_dos.h"
#include "tests/private_mounts.h"

namespace {

const std::string kZero = "0\r\n";
constexpr int kNoMountNamespace = 77;
constexpr int kResultLeft = 1;

// The output is the run's own text, then the full report of `message`, whatever place it names.
void ExpectFatalEnd(const std::string& output, const std::string& before, const std::string& message) {
    EXPECT_TRUE(MatchesShape(output, before + FullReportMasked(message))) << output;
}

// Root could write over it, but DOS refuses a read-only file before anything cuts it; its removal at
// the start was refused for the same reason.
TEST(ResultFileRefused, AReadOnlyEarlierFileKeepsItsContentWhoeverRuns) {
    TempFolder folder;
    CopyFolderFiles(AUTHEN_TEST_RELEASE_DIR, folder.path());
    WriteFileBytes(folder / "314.159", kZero);
    ASSERT_EQ(chmod((folder / "314.159").c_str(), 0444), 0);
    const ProgramRun run = RunProgram(AUTHEN_TEST_CHECKER, {"L"}, folder.path());
    EXPECT_EQ(run.exitCode, 0);
    ExpectFatalEnd(run.output, ReportLines(5), "Path/File access error");
    EXPECT_EQ(ReadFileBytes(folder / "314.159"), kZero);
}

TEST(ResultFileRefused, AFolderWithNoRoomForTheNewEntryGivesTooManyFiles) {
    TempFolder folder;
    const std::string path = folder.path();
    const ChildRun run = RunInChild([&path] {
        // Room for the five support files and no more.
        if (!MountSmallFolder(path, 5)) _exit(kNoMountNamespace);
        CopyFolderFiles(AUTHEN_TEST_RELEASE_DIR, path);
        const ProgramRun checker = RunProgram(AUTHEN_TEST_CHECKER, {"L"}, path);
        std::fwrite(checker.output.data(), 1, checker.output.size(), stdout);
        std::fflush(stdout);
        _exit(checker.exitCode != 0 ? 2 : access((path + "/314.159").c_str(), F_OK) == 0 ? kResultLeft : 0);
    });
    if (run.exitCode == kNoMountNamespace) GTEST_SKIP() << "no mount namespace to be had here";
    EXPECT_EQ(run.exitCode, 0) << "2: the checker's exit code was not 0; 1: a 314.159 was left";
    ExpectFatalEnd(run.output, ReportLines(5), "Too many files");
}

// The listing run in `folder` in a child, with `fallback` under the scripted handler.
std::string runFolder;
InterruptHandler runFallback;

ChildRun ListingRunInChild(const std::string& folder, InterruptHandler fallback) {
    runFolder = folder;
    runFallback = fallback;
    return RunInChild([] {
        setsid();  // no controlling terminal for the screen clear to reach
        if (chdir(runFolder.c_str()) != 0) _exit(97);
        static char program[] = "authen";
        static char listing[] = "L";
        char* argv[] = {program, listing, nullptr};
        StartProgram(2, argv);
        ScriptedDos dos;
        dos.SetFallback(runFallback);
        RemoveOrEmptyDiskFile(kResultFileName);
        CheckRun();
    });
}

// The folder goes away between the last support file and the result file: the open finds nothing and
// the create has no path left.
void RemoveFolderBeforeTheCreate(std::uint8_t number, const DosRegisters& in, DosRegisters& out) {
    if (HighByte(in.ax) == kCreateFile) {
        std::filesystem::remove_all(runFolder);
    }
    HostDosServices(number, in, out);
}

TEST(ResultFileRefused, AFolderRemovedDuringTheRunGivesPathNotFound) {
    TempFolder folder;
    CopyFolderFiles(AUTHEN_TEST_RELEASE_DIR, folder.path());
    const ChildRun run = ListingRunInChild(folder.path(), RemoveFolderBeforeTheCreate);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    ExpectFatalEnd(run.output, ReportLines(5), "Path not found");
    EXPECT_FALSE(std::filesystem::exists(runFolder));
}

// Another user who may write the folder plants a link named 314.159 during the run, after the
// start-of-run removal, right before the call that would write through it: the open for writing
// (which then finds the link) or the create (which then finds the name taken). The folder is not
// sticky, so the kernel's rule for links in sticky folders does not stand in for the checker's own.
std::uint8_t plantBefore;
std::string plantedTarget;

void PlantLinkBeforeTheCall(std::uint8_t number, const DosRegisters& in, DosRegisters& out) {
    const bool openForWriting = HighByte(in.ax) == kOpenFile && LowByte(in.ax) == kWriteAccess;
    if (HighByte(in.ax) == plantBefore && (plantBefore != kOpenFile || openForWriting)) {
        symlink(plantedTarget.c_str(), (runFolder + "/314.159").c_str());
    }
    HostDosServices(number, in, out);
}

TEST(ResultFileRefused, ALinkPlantedDuringTheRunIsNeverWrittenThrough) {
    const struct {
        const char* what;
        std::uint8_t plantBefore;
        bool targetExists;
    } cases[] = {
        {"before the open, to a file", kOpenFile, true},
        {"before the open, to a missing name", kOpenFile, false},
        {"before the create, to a file", kCreateFile, true},
        {"before the create, to a missing name", kCreateFile, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        TempFolder elsewhere;
        CopyFolderFiles(AUTHEN_TEST_RELEASE_DIR, folder.path());
        plantBefore = c.plantBefore;
        plantedTarget = elsewhere / "target";
        if (c.targetExists) WriteFileBytes(plantedTarget, "kept");
        const ChildRun run = ListingRunInChild(folder.path(), PlantLinkBeforeTheCall);
        EXPECT_EQ(run.exitCode, 0);
        ExpectFatalEnd(run.output, ReportLines(5), "Path/File access error");
        EXPECT_EQ(ReadFileBytes(plantedTarget),
                  c.targetExists ? std::optional<std::string>("kept") : std::nullopt);
        EXPECT_TRUE(std::filesystem::is_symlink(folder / "314.159")) << "the link was not planted";
    }
}

}  // namespace
