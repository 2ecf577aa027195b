// WORDSUM.EXE in DOSBox against the host wordsum: the same sums over files around the 1024-byte
// piece, taken in two orders (the files share one read buffer, so a sum can depend on those before).
#include <gtest/gtest.h>

#include "tests/dos/dos_fixtures.h"

namespace {

TEST(WordsumDos, PrintsTheHostSumsInEitherOrder) { ExpectWordsumSumsOfTheHost(); }

}  // namespace
