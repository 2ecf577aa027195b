// Support files that are no plain files: links, folders, FIFOs and devices in a support file's place.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "tests/program_run.h"
#include "tests/release_texts.h"

namespace {

void Link(const std::string& target, const std::string& path) {
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
}

// CORE.pal, the third file, replaced by something that is not a plain file. DOS sees through a link
// to what it names; a name that is no regular file is refused ("access denied"), a dangling link is
// not found, a loop of links is a path not found: each gives the missing-file report, and a FIFO or a
// device must neither block the run nor be read without end.
TEST(OddSupportFiles, LinksAreFollowedAndWhatIsNoFileIsMissing) {
    enum class Outcome { Passes, Missing };
    struct Case {
        const char* what;
        void (*make)(const std::string& folder);
        Outcome outcome;
    };
    static const std::string release = AUTHEN_TEST_RELEASE_DIR;
    const Case cases[] = {
        {"link to the file elsewhere",
         [](const std::string& f) { Link(release + "/Core.pal", f + "/Core.pal"); }, Outcome::Passes},
        {"chain of links, named in another case",
         [](const std::string& f) {
             Link(release + "/Core.pal", f + "/first");
             Link("first", f + "/CORE.PAL");
         },
         Outcome::Passes},
        {"dangling link", [](const std::string& f) { Link("gone", f + "/Core.pal"); }, Outcome::Missing},
        {"loop of links", [](const std::string& f) { Link("Core.pal", f + "/Core.pal"); }, Outcome::Missing},
        {"folder", [](const std::string& f) { ASSERT_EQ(mkdir((f + "/Core.pal").c_str(), 0755), 0); },
         Outcome::Missing},
        {"link to a folder", [](const std::string& f) { Link(".", f + "/Core.pal"); }, Outcome::Missing},
        {"FIFO", [](const std::string& f) { ASSERT_EQ(mkfifo((f + "/Core.pal").c_str(), 0644), 0); },
         Outcome::Missing},
        {"link to /dev/zero", [](const std::string& f) { Link("/dev/zero", f + "/Core.pal"); },
         Outcome::Missing},
        {"link to /dev/null", [](const std::string& f) { Link("/dev/null", f + "/Core.pal"); },
         Outcome::Missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        CopyFolderFiles(AUTHEN_TEST_RELEASE_DIR, folder.path());
        ASSERT_EQ(unlink((folder / "Core.pal").c_str()), 0);
        c.make(folder.path());
        WriteFileBytes(folder / "314.159", "-1\r\n");
        const auto start = std::chrono::steady_clock::now();
        const ProgramRun run = RunProgram(AUTHEN_TEST_CHECKER, {"L"}, folder.path());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(run.exitCode, 0);
        if (c.outcome == Outcome::Passes) {
            EXPECT_EQ(run.output, ReportLines(5));
            EXPECT_EQ(ReadFileBytes(folder / "314.159"), "-1\r\n");
        } else {
            EXPECT_EQ(run.output, ReportLines(2) + MissingReport(3));
            EXPECT_EQ(ReadFileBytes(folder / "314.159"), std::nullopt);
        }
    }
}

}  // namespace
