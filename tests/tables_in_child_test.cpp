// wordsum's decoding child: a stream that breaks the decoder's rules ends the child through the fatal
// report, which must reach neither wordsum's standard output nor wait on its input; a stream that
// decodes hands its tables back.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "check/check_tables.h"
#include "tests/child_run.h"
#include "wordsum/tables_in_child.h"

namespace {

TEST(TablesInChild, AFatalReportStaysInTheChildAndGoodTablesComeBack) {
    // One item: the first sum's low half, so the decoding reads past the end.
    const std::int16_t cut[] = {1};
    const ChildRun broken = RunInChild([&cut] {
        DecodedTables tables{};
        const Decoding decoding = DecodeTablesInChild(cut, 1, tables);
        std::fflush(stdout);
        _exit(decoding == Decoding::NotDecoded ? 0 : 1);
    });
    EXPECT_EQ(broken.exitCode, 0);
    EXPECT_EQ(broken.output, "") << "the child's report reached the caller's standard output";

    DecodedTables tables{};
    ASSERT_EQ(DecodeTablesInChild(TableItems, TableItemCount, tables), Decoding::Decoded);
    DecodeTables();
    for (int j = 0; j < kMaxCheckedFiles; ++j) {
        EXPECT_EQ(tables.sums[j], ExpectedSums[j + 1]);
        EXPECT_EQ(std::string(tables.names[j].bytes, tables.names[j].length),
                  std::string(CheckedFiles[j + 1].bytes, CheckedFiles[j + 1].length));
    }
}

}  // namespace
