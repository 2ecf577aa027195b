// The DOS checker on DOSBox-X's 386 against the host checker, a second DOS beside DOSBox: for each
// outcome the same redirected output, byte for byte, and the same 314.159.
#include <gtest/gtest.h>

#include "tests/dos/dos_fixtures.h"
#include "tests/dosx/dosboxx_run.h"

namespace {

TEST(CheckerDosboxX, EveryOutcomeOfTheDemoReleaseMatchesTheHost) {
    if (std::string why; !DosboxXAvailable(why)) GTEST_SKIP() << "DOSBox-X tests skipped: " << why;
    ExpectSameAsHost(kDemoChecker, DemoReleaseOutcomes(), RunOnDosboxX386);
}

TEST(CheckerDosboxX, TestReleaseWithCarryOverSizesMatchesTheHost) {
    if (std::string why; !DosboxXAvailable(why)) GTEST_SKIP() << "DOSBox-X tests skipped: " << why;
    ExpectSameAsHost(kTestReleaseChecker, TestReleaseOutcomes(), RunOnDosboxX386);
}

}  // namespace
