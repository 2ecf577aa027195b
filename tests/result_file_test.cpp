// 314.159 refused, end to end: a read-only file left by an earlier run, whoever runs the program; a
// folder with no room for a new entry; the folder removed while the run goes on. Each ends with the
// full fatal error report after the run's own output, and an earlier file keeps its content.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "check/check_run.h"
#include "platform/host/interrupt_handler.h"
#include "platform/host/program_start.h"
#include "tests/child_run.h"
#include "tests/program_run.h"
#include "tests/release_texts.h"
#include "tests/report_place.h"
#include "tests/scripted_dos.h"
#include "tests/small_folder.h"

namespace {

const std::string kZero = "0\r\n";
constexpr int kNoMountNamespace = 77;
constexpr int kResultLeft = 1;

// The output is the run's own text, then the full report of `message`, whatever place it names.
void ExpectFatalEnd(const std::string& output, const std::string& before, const std::string& message) {
    EXPECT_TRUE(MatchesShape(
        output, before + "\r\n" + message + " in module AUTHEN   at address " + kPlaceMask + "\r\n"))
        << output;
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

// The folder goes away between the last support file and the result file: the open finds nothing and
// the create has no path left.
std::string removedFolder;

void RemoveFolderBeforeTheCreate(std::uint8_t number, const DosRegisters& in, DosRegisters& out) {
    if (static_cast<std::uint16_t>(in.ax) >> 8 == 0x3C) {
        std::filesystem::remove_all(removedFolder);
    }
    HostDosServices(number, in, out);
}

TEST(ResultFileRefused, AFolderRemovedDuringTheRunGivesPathNotFound) {
    TempFolder folder;
    CopyFolderFiles(AUTHEN_TEST_RELEASE_DIR, folder.path());
    removedFolder = folder.path();
    const ChildRun run = RunInChild([] {
        setsid();  // no controlling terminal for the screen clear to reach
        if (chdir(removedFolder.c_str()) != 0) _exit(97);
        static char program[] = "authen";
        static char listing[] = "L";
        char* argv[] = {program, listing, nullptr};
        StartProgram(2, argv);
        ScriptedDos dos;
        dos.SetFallback(RemoveFolderBeforeTheCreate);
        CheckRun();
    });
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    ExpectFatalEnd(run.output, ReportLines(5), "Path not found");
    EXPECT_FALSE(std::filesystem::exists(removedFolder));
}

}  // namespace
