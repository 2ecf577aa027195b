// The DOS checker on DOSBox-X's 386 against the host checker, a second DOS beside DOSBox: for each
// outcome the same redirected output, byte for byte, and the same 314.159.
#include <gtest/gtest.h>

#include "tests/dos/dos_fixtures.h"
#include "tests/dosx/dosboxx_run.h"

namespace {

TEST(CheckerDosboxX, EveryOutcomeOfTheDemoReleaseMatchesTheHost) {
    if (std::string why; !DosboxXAvailable(why)) GTEST_SKIP() << "DOSBox-X tests skipped: " << why;
    ExpectSameAsHost(
        kDemoChecker,
        {
            {"listing, all pass", "L", {}, kMinusOne},
            {"listing, one damaged: an earlier -1 is gone",
             "L",
             {EarlierResult(kMinusOne), Damaged(2)},
             std::nullopt},
            {"listing, file 3 missing", "L", {EarlierResult(kMinusOne), Missing(3)}, std::nullopt},
            {"launch, all pass: a longer earlier result is replaced whole",
             "",
             {EarlierResult("-1\r\n-1\r\nsomething longer\r\n\x1a")},
             kMinusOne},
            {"launch, file 4 fails first: the notice, and an earlier -1 becomes 0",
             "",
             {EarlierResult(kMinusOne), Damaged(4), Missing(5)},
             kZero},
            {"launch, file 1 missing: an earlier -1 is gone",
             "",
             {EarlierResult(kMinusOne), Missing(1)},
             std::nullopt},
        },
        RunOnDosboxX386);
}

TEST(CheckerDosboxX, TestReleaseWithCarryOverSizesMatchesTheHost) {
    if (std::string why; !DosboxXAvailable(why)) GTEST_SKIP() << "DOSBox-X tests skipped: " << why;
    ExpectSameAsHost(kTestReleaseChecker,
                     {
                         {"listing, all pass", "L", {}, kMinusOne},
                         {"listing, every file damaged",
                          "L",
                          {Damaged(1), Damaged(2), Damaged(3), Damaged(4), Damaged(5)},
                          std::nullopt},
                         {"launch, file 5 damaged", "", {Damaged(5)}, kZero},
                     },
                     RunOnDosboxX386);
}

}  // namespace
