// The DOS checker against the host checker: for each outcome, the same redirected output and the
// same 314.159, in DOSBox and on the host, over copies of one release.
#include <gtest/gtest.h>

#include "tests/dos/dos_fixtures.h"

namespace {

TEST(CheckerDos, EveryOutcomeOfTheDemoReleaseMatchesTheHost) {
    ExpectSameAsHost(kDemoChecker, {
                                       {"listing, all pass", "L", {}, kMinusOne},
                                       {"listing, lower-case l after blanks", "  l", {}, kMinusOne},
                                       {"listing, one damaged: an earlier -1 is gone",
                                        "L",
                                        {EarlierResult(kMinusOne), Damaged(2)},
                                        std::nullopt},
                                       {"listing, every file damaged",
                                        "L",
                                        {Damaged(1), Damaged(2), Damaged(3), Damaged(4), Damaged(5)},
                                        std::nullopt},
                                       {"launch, all pass: a longer earlier result is replaced whole",
                                        "",
                                        {EarlierResult("-1\r\n-1\r\nsomething longer\r\n\x1a")},
                                        kMinusOne},
                                       {"launch, file 3 fails first: an earlier -1 becomes 0",
                                        "",
                                        {EarlierResult(kMinusOne), Damaged(3), Missing(4)},
                                        kZero},
                                       {"launch by LIST", "LIST", {Damaged(1)}, kZero},
                                       {"launch by /L", "/L", {Damaged(5)}, kZero},
                                       {"launch, file 1 missing: an earlier -1 is gone",
                                        "",
                                        {EarlierResult(kMinusOne), Missing(1)},
                                        std::nullopt},
                                   });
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
    std::vector<OutcomeCase> cases = {
        {"listing, all pass", "L", {}, kMinusOne},
        {"launch, all pass", "", {}, kMinusOne},
        {"listing, every file damaged",
         "L",
         {Damaged(1), Damaged(2), Damaged(3), Damaged(4), Damaged(5)},
         std::nullopt},
    };
    for (int j = 1; j <= 5; ++j) {
        cases.push_back({"launch, file " + std::to_string(j) + " damaged", "", {Damaged(j)}, kZero});
    }
    ExpectSameAsHost(kTestReleaseChecker, cases);
}

}  // namespace
