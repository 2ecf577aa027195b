// The caller's protocol on FreeDOS, through the package's example batch file: it removes an old
// 314.159, starts AUTHEN, reads the verdict with VERDICT and branches to intact, damaged or "not
// verified"; where a caller leaves less memory free than AUTHEN.EXE needs, DOS never starts it,
// and the old -1 the caller left must not read as intact.
#include <gtest/gtest.h>

#include "tests/freedos/freedos_run.h"

namespace {

constexpr char kIntact[] = "Every support file is intact.";
constexpr char kDamaged[] = "A support file is damaged: install a fresh copy.";
constexpr char kNotVerified[] = "The support files were not verified.";
// Fewer than AUTHEN.EXE's 972 paragraphs (image, minimum allocation and PSP), more than VERDICT.EXE's
// and its environment's.
constexpr char kLessThanAuthenNeeds[] = "A:\\LOWMEM 900";

struct ProtocolCase {
    const char* what;
    std::vector<Preparation> preparations;
    std::vector<std::string> before;  // batch lines before the example runs
    const char* branch;
    std::optional<std::string> result;
};

class CallerProtocolFreeDos : public testing::TestWithParam<ProtocolCase> {};

TEST_P(CallerProtocolFreeDos, TheExampleBranchesOnTheVerdictOfThisRun) {
    SKIP_WITHOUT_FREEDOS();
    const ProtocolCase& param = GetParam();
    TempFolder folder;
    CopyRelease(AUTHEN_DEMO_RELEASE_DIR, folder.path(), param.preparations);
    WriteFileBytes(folder / "EXAMPLE.BAT",
                   WithCrLf(ReadFileBytes(AUTHEN_SOURCE_DIR "/packaging/freedos/EXAMPLE.BAT").value()));
    std::vector<std::string> commands = {"SET PATH=A:\\"};
    commands.insert(commands.end(), param.before.begin(), param.before.end());
    commands.push_back("CALL EXAMPLE.BAT");
    // The small dumper: SCRDUMP itself needs more memory than LOWMEM leaves.
    commands.push_back("A:\\SCRDMP86");
    ASSERT_TRUE(RunInFreeDos(folder.path(), commands));
    const std::optional<DosScreen> screen = ReadScreenDump(folder / "SCREEN.DMP");
    ASSERT_TRUE(screen) << "no screen dump";
    for (const char* branch : {kIntact, kDamaged, kNotVerified}) {
        EXPECT_EQ(screen->Shows(branch), branch == param.branch) << branch;
    }
    EXPECT_EQ(ReadFileBytes(folder / "314.159"), param.result);
}

INSTANTIATE_TEST_SUITE_P(
    Verdicts, CallerProtocolFreeDos,
    testing::Values(
        ProtocolCase{"Intact", {}, {}, kIntact, kMinusOne},
        ProtocolCase{"DamagedAfterAnOldIntact", {EarlierResult(kMinusOne), Damaged(3)}, {}, kDamaged, kZero},
        ProtocolCase{"MissingFileAfterAnOldIntact",
                     {EarlierResult(kMinusOne), Missing(5)},
                     {},
                     kNotVerified,
                     std::nullopt},
        ProtocolCase{"TooLittleMemoryAfterAnOldIntact",
                     {EarlierResult(kMinusOne)},
                     {kLessThanAuthenNeeds},
                     kNotVerified,
                     std::nullopt}),
    [](const testing::TestParamInfo<ProtocolCase>& param) { return std::string(param.param.what); });

}  // namespace
