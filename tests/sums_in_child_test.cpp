// The host tools' run-order sums: a sum counts only when it came back from the child, so an end
// inside the file calls names its file and carries their report, and the files still share one
// read buffer as in a check run.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/child_run.h"
#include "tests/program_run.h"
#include "tests/scripted_dos.h"
#include "tools/run_order_sum.h"
#include "tools/sums_in_child.h"

namespace {

TEST(SumsInChild, StopAtTheFirstFileThatIsNotSummedAndSayWhy) {
    TempFolder folder;
    WriteFileBytes(folder / "four", "ABCD");
    WriteFileBytes(folder / "one", "\x05");
    const std::string four = folder / "four";
    const std::string one = folder / "one";
    const std::string absent = folder / "absent";
    constexpr int kAnyCall = -1;
    const struct Case {
        const char* what;
        std::vector<std::string> names;
        int failAt;  // 0: no refusal
        int function;
        std::int16_t code;
        std::vector<SumEnd> ends;
        const char* report;  // of the last file
    } cases[] = {
        // The one-byte file's word takes its high byte from the four-byte file before it.
        {"every file summed", {four, one}, 0, kAnyCall, 0, {SumEnd::Summed, SumEnd::Summed}, ""},
        {"missing file", {four, absent, one}, 0, kAnyCall, 0, {SumEnd::Summed, SumEnd::NotOpened}, ""},
        {"move refused",
         {four, one},
         2,
         0x42,
         6,
         {SumEnd::Summed, SumEnd::NotSummed},
         "DosMoveFilePointer error : Invalid handle."},
        {"read refused", {four, one}, 1, 0x3F, 5, {SumEnd::NotSummed}, "DosReadFile error : access denied"},
        {"read refused with a code no report names",
         {one},
         1,
         0x3F,
         0x1F,
         {SumEnd::NotSummed},
         "DosReadFile error :"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDos dos;
        if (c.failAt != 0) dos.FailCall(c.failAt, c.code, c.function);
        std::vector<const char*> names;
        for (const std::string& name : c.names) names.push_back(name.c_str());
        std::vector<FileSum> sums(names.size());
        const int filled = SumFilesInChild(names.data(), static_cast<int>(names.size()), sums.data());
        ASSERT_EQ(filled, static_cast<int>(c.ends.size()));
        for (int i = 0; i < filled; ++i) EXPECT_EQ(sums[i].end, c.ends[i]) << "file " << i + 1;
        EXPECT_EQ(std::string(sums[filled - 1].report), c.report);
        if (c.ends == std::vector<SumEnd>{SumEnd::Summed, SumEnd::Summed}) {
            EXPECT_EQ(sums[0].sum, 0x4241 + 0x4443);
            EXPECT_EQ(sums[1].sum, 0x4205);
        }
        if (c.ends.back() == SumEnd::NotOpened) {
            EXPECT_EQ(sums[filled - 1].openCode, 2);
        }
    }
}

// A caller that stops after the first result ends the run: the child, which has filled the ring of
// results and waits for room, is ended rather than waited for.
TEST(SumsInChild, ARunEndedEarlyEndsItsChild) {
    TempFolder folder;
    constexpr int kFiles = 200;  // far more than the ring holds
    std::vector<std::string> paths;
    for (int i = 0; i < kFiles; ++i) {
        paths.push_back(folder / std::to_string(i));
        WriteFileBytes(paths.back(), "AB");
    }
    std::vector<const char*> names;
    for (const std::string& path : paths) names.push_back(path.c_str());
    const ChildRun run = RunInChild([&names] {
        // A run that waits for its child for ever ends here, the child with it.
        setpgid(0, 0);
        signal(SIGALRM, [](int) { kill(0, SIGKILL); });
        alarm(10);
        {
            SumsInChild sums(names.data(), static_cast<int>(names.size()));
            FileSum first;
            if (!sums.Next(first) || first.end != SumEnd::Summed) _exit(1);
        }
        _exit(0);
    });
    EXPECT_TRUE(run.exited) << "the run waited for its child";
    EXPECT_EQ(run.exitCode, 0);
}

// The tools name an open's own refusals with the file calls' texts; other codes are not an open's.
TEST(OpenErrorReason, NamesTheOpensOwnRefusals) {
    const std::pair<std::int16_t, const char*> cases[] = {
        {1, "refused by DOS"}, {2, "file not found"}, {3, "path not found"},    {4, "no handles available"},
        {5, "access denied"},  {6, "refused by DOS"}, {0x0C, "refused by DOS"}, {0x20, "refused by DOS"},
    };
    for (const auto& [code, reason] : cases) EXPECT_STREQ(OpenErrorReason(code), reason) << "code " << code;
}

// Each end's reason, as the tools write it after the name: the errno's text where one is kept, the
// start's own words, and the report of the file calls or its absence.
TEST(NotSummedReason, EveryEndHasItsOwnReason) {
    const auto Result = [](SumEnd end, std::int16_t openCode, int readError, const char* report) {
        FileSum result;
        result.end = end;
        result.openCode = openCode;
        result.readError = readError;
        std::strcpy(result.report, report);
        return result;
    };
    const struct {
        FileSum result;
        std::string reason;
    } cases[] = {
        {Result(SumEnd::Summed, 0, 0, ""), "summed"},
        {Result(SumEnd::NotOpened, 3, EIO, "x"), "path not found"},
        {Result(SumEnd::NotRead, 2, EIO, "x"), std::strerror(EIO)},
        {Result(SumEnd::NotStarted, 2, EMFILE, "x"),
         std::string("cannot start the sum: ") + std::strerror(EMFILE)},
        {Result(SumEnd::NameTooLong, 2, EIO, "x"), "name too long"},
        {Result(SumEnd::NotSummed, 2, EIO, "DosReadFile error : access denied"),
         "cannot be summed (DosReadFile error : access denied)"},
        {Result(SumEnd::NotSummed, 2, EIO, ""), "cannot be summed (no report)"},
    };
    for (const auto& c : cases) {
        char text[sizeof FileSum::report + 32] = {};
        EXPECT_EQ(NotSummedReason(c.result, text), c.reason) << "end " << static_cast<int>(c.result.end);
    }
}

}  // namespace
