// The DOS checker on FreeDOS against the host checker, a real kernel beside DOSBox and DOSBox-X: for
// each outcome the same redirected output, byte for byte, and the same 314.159.
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/freedos/freedos_run.h"

namespace fs = std::filesystem;

namespace {

TEST(CheckerFreeDos, EveryOutcomeOfTheDemoReleaseMatchesTheHost) {
    SKIP_WITHOUT_FREEDOS();
    ExpectSameAsHost(kFreeDosDemoChecker, DemoReleaseOutcomes(), RunOnFreeDos);
}

TEST(CheckerFreeDos, TestReleaseWithCarryOverSizesMatchesTheHost) {
    SKIP_WITHOUT_FREEDOS();
    ExpectSameAsHost(kFreeDosTestReleaseChecker, TestReleaseOutcomes(), RunOnFreeDos);
}

// FreeCOM hands `AUTHEN L > OUT.TXT` the tail " L " (DOSBox's shell " L"): the blank after the L
// makes it launch mode, as any tail other than L does; `AUTHEN L>OUT.TXT` and, with standard input
// redirected first, `AUTHEN<NUL L>OUT.TXT` are listing mode, as README.TXT gives them.
TEST(CheckerFreeDos, ABlankBetweenTheTailAndTheRedirectionSelectsLaunchMode) {
    SKIP_WITHOUT_FREEDOS();
    TempFolder top;
    const char* const lines[] = {"A:\\AUTHEN L > OUT.TXT", "A:\\AUTHEN L>OUT.TXT",
                                 "A:\\AUTHEN<NUL L>OUT.TXT"};
    const char* const hostTails[] = {" L ", "L", "L"};
    std::vector<std::string> commands;
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        const std::string name = "CASE" + std::to_string(i);
        fs::create_directory(top / name);
        CopyRelease(AUTHEN_DEMO_RELEASE_DIR, top / name, {Damaged(3)});
        commands.push_back("cd \\" + name);
        commands.push_back(lines[i]);
    }
    ASSERT_TRUE(RunOnFreeDos(top.path(), commands));
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        SCOPED_TRACE(lines[i]);
        const std::string folder = top / ("CASE" + std::to_string(i));
        TempFolder hostFolder;
        CopyRelease(AUTHEN_DEMO_RELEASE_DIR, hostFolder.path(), {Damaged(3)});
        const ProgramRun host = RunHostChecker(AUTHEN_DEMO_CHECKER, hostTails[i], hostFolder.path());
        EXPECT_EQ(ReadFileBytes(folder + "/OUT.TXT"), host.output);
        EXPECT_EQ(ReadFileBytes(folder + "/314.159"),
                  i == 0 ? std::optional<std::string>(kZero) : std::nullopt);
    }
}

}  // namespace
