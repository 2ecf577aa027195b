// The DOS checker on FreeDOS against the host checker, a real kernel beside DOSBox and DOSBox-X: for
// each outcome the same redirected output, byte for byte, and the same 314.159.
#include <gtest/gtest.h>

#include "tests/freedos/freedos_run.h"

namespace {

#define SKIP_WITHOUT_FREEDOS() \
    if (std::string why; !FreeDosAvailable(why)) GTEST_SKIP() << "FreeDOS tests skipped: " << why

TEST(CheckerFreeDos, EveryOutcomeOfTheDemoReleaseMatchesTheHost) {
    SKIP_WITHOUT_FREEDOS();
    ExpectSameAsHost(kFreeDosDemoChecker, DemoReleaseOutcomes(), RunOnFreeDos);
}

TEST(CheckerFreeDos, TestReleaseWithCarryOverSizesMatchesTheHost) {
    SKIP_WITHOUT_FREEDOS();
    ExpectSameAsHost(kFreeDosTestReleaseChecker, TestReleaseOutcomes(), RunOnFreeDos);
}

}  // namespace
