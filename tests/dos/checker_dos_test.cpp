// The DOS checker against the host checker: for each outcome, the same redirected output and the
// same 314.159, in DOSBox and on the host, over copies of one release.
#include <gtest/gtest.h>

#include "tests/dos/dos_fixtures.h"

namespace {

TEST(CheckerDos, EveryOutcomeOfTheDemoReleaseMatchesTheHost) {
    ExpectSameAsHost(kDemoChecker, DemoReleaseOutcomes());
}

TEST(CheckerDos, MissingFileInEachPositionMatchesTheHost) {
    std::vector<OutcomeCase> cases;
    for (int j = 1; j <= 5; ++j) {
        cases.push_back({"listing, file " + std::to_string(j) + " missing",
                         "L",
                         {EarlierResult(kMinusOne), Missing(j)},
                         std::nullopt});
    }
    ExpectSameAsHost(kDemoChecker, cases);
}

TEST(CheckerDos, EmptyAndOverSixtyFourKiBSupportFilesMatchTheHost) {
    // An empty file leaves ReadBuffer as the files before it left it; 64 KiB + 1 bytes take 65
    // reads, the last of one byte.
    const std::string big = CyclingBytes(64 * 1024 + 1, 5);
    ExpectSameAsHost(kDemoChecker, {
                                       {"file 1 empty", "L", {Replaced(1, "")}, std::nullopt},
                                       {"file 4 empty", "L", {Replaced(4, "")}, std::nullopt},
                                       {"file 1 of 64 KiB + 1", "L", {Replaced(1, big)}, std::nullopt},
                                       {"file 3 of 64 KiB + 1", "L", {Replaced(3, big)}, std::nullopt},
                                   });
}

TEST(CheckerDos, TestReleaseWithCarryOverSizesMatchesTheHost) {
    ExpectSameAsHost(kTestReleaseChecker, TestReleaseOutcomes());
}

}  // namespace
