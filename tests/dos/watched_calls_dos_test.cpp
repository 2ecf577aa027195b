// What the DOS programs ask of DOS where no file or screen shows it, as CALLSPY's resident hook sees
// their INT 21h calls in DOSBox: Ctrl-Break checking switched off at start, INT 24h put back before
// the end, the key prompt's pause before its key wait, an extended key taken whole; the screen of an
// adapter with fewer rows or columns, and after another program's BIOS output during the run; the
// place that a divide error's or an overflow's report names; and WORDSUM.EXE's errorlevel after a
// read that DOS refuses.
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/configuration.h"
#include "tests/dos/dos_fixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr char kCallSpy[] = "F:\\CALLSPY";

// CALLSPY.LOG.
struct SpyLog {
    std::uint8_t breakDl;
    std::uint32_t vector24AtEnd;
    std::uint32_t vector24Now;
    std::uint16_t outputTick;
    std::uint16_t waitTick;
    std::uint8_t seen;
    std::uint32_t dividePlace;  // segment in the high word
    std::uint32_t overflowPlace;
};
constexpr std::uint8_t kBreakSetSeen = 1;
constexpr std::uint8_t kEndSeen = 2;
constexpr std::uint8_t kKeyWaitSeen = 4;

std::optional<SpyLog> ReadSpyLog(const std::string& path) {
    const std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes || bytes->size() != 24) return std::nullopt;
    const auto byte = [&](int i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>((*bytes)[i]));
    };
    const auto word = [&](int i) { return static_cast<std::uint16_t>(byte(i) | byte(i + 1) << 8); };
    return SpyLog{static_cast<std::uint8_t>(byte(0)),
                  word(1) | std::uint32_t{word(3)} << 16,
                  word(5) | std::uint32_t{word(7)} << 16,
                  word(9),
                  word(11),
                  static_cast<std::uint8_t>(byte(13)),
                  std::uint32_t{word(18)} << 16 | word(16),
                  std::uint32_t{word(22)} << 16 | word(20)};
}

Preparation ResultFileIsADirectory() {
    return [](const std::string& folder) { fs::create_directory(folder + "/314.159"); };
}

TEST(WatchedCallsDos, BreakCheckingGoesOffAtStartAndInt24hIsTheParentsAtTheEnd) {
    TempFolder folder;
    CopyRelease(AUTHEN_DEMO_RELEASE_DIR, folder.path());
    ASSERT_TRUE(
        RunInDosbox(folder.path(), {kCallSpy, Redirected(kDosChecker, "L"), std::string(kCallSpy) + " LOG"}));
    const std::optional<SpyLog> log = ReadSpyLog(folder / "CALLSPY.LOG");
    ASSERT_TRUE(log);
    ASSERT_EQ(log->seen & (kBreakSetSeen | kEndSeen), kBreakSetSeen | kEndSeen);
    EXPECT_EQ(int{log->breakDl}, 0) << "the first setting of Ctrl-Break checking";
    EXPECT_EQ(log->vector24AtEnd, log->vector24Now) << "INT 24h at the 4Ch, and the parent's";
}

// The full report with the key prompt (standard input and output the console), answered by PUTKEY.
std::vector<std::string> KeyPromptRun(const std::string& key) {
    return {std::string(kPutKey) + " " + key, kCallSpy, std::string(kDosChecker) + " L",
            std::string(kCallSpy) + " LOG", std::string(kCallSpy) + " KEYS"};
}

TEST(WatchedCallsDos, KeyPromptPausesBeforeItWaitsForTheKey) {
    TempFolder folder;
    CopyRelease(AUTHEN_DEMO_RELEASE_DIR, folder.path(), {ResultFileIsADirectory()});
    ASSERT_TRUE(RunInDosbox(folder.path(), KeyPromptRun("")));
    const std::optional<SpyLog> log = ReadSpyLog(folder / "CALLSPY.LOG");
    ASSERT_TRUE(log);
    ASSERT_TRUE(log->seen & kKeyWaitSeen) << "no key prompt";
    constexpr int kPauseTicks = AUTHEN_KEY_PROMPT_PAUSE_MS * 182 / 10000;
    EXPECT_GE(static_cast<std::uint16_t>(log->waitTick - log->outputTick), kPauseTicks);
}

TEST(WatchedCallsDos, ExtendedKeyAnsweringThePromptLeavesNothingForTheShell) {
    TempFolder folder;
    CopyRelease(AUTHEN_DEMO_RELEASE_DIR, folder.path(), {ResultFileIsADirectory()});
    ASSERT_TRUE(RunInDosbox(folder.path(), KeyPromptRun("F1")));
    ASSERT_TRUE(ReadSpyLog(folder / "CALLSPY.LOG").value_or(SpyLog{}).seen & kKeyWaitSeen) << "no key prompt";
    EXPECT_EQ(ReadFileBytes(folder / "KEYS.LOG"), "");
}

// On a 12-row screen the 17-line notice scrolls within rows 0 to 10, and the last row stays blank.
TEST(WatchedCallsDos, NoticeOnATwelveRowScreenScrollsAboveTheLastRow) {
    TempFolder folder;
    CopyRelease(AUTHEN_DEMO_RELEASE_DIR, folder.path(), {Damaged(2)});
    ASSERT_TRUE(RunInDosbox(folder.path(), {std::string(kCallSpy) + " ROWS 12", kDosChecker, kScreenDump}));
    TempFolder hostFolder;
    CopyRelease(AUTHEN_DEMO_RELEASE_DIR, hostFolder.path(), {Damaged(2)});
    const std::string notice = RunHostChecker(AUTHEN_DEMO_CHECKER, "", hostFolder.path()).output;
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = notice.find("\r\n", at)) != std::string::npos; at = end + 2) {
        const std::string line = notice.substr(at, end - at);
        lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));  // as DosScreen::Text trims
    }
    ASSERT_EQ(lines.size(), 17u);

    const std::optional<DosScreen> screen = ReadScreenDump(folder / "SCREEN.DMP");
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->rows, 12);
    // The last line's line end scrolled once more: the notice's last ten lines, then two blank rows.
    for (int row = 0; row < 10; ++row) EXPECT_EQ(screen->Text(row), lines[7 + row]) << "row " << row;
    EXPECT_EQ(screen->Text(10), "");
    EXPECT_EQ(screen->Text(11), "");
    EXPECT_EQ(screen->cursorRow, 10);
}

// The screen's width, read from the BIOS: on 31 columns the first listing row, name and report, fills
// its row exactly and stays on it.
TEST(WatchedCallsDos, ListingRowThatExactlyFitsANarrowScreenStaysOnItsRow) {
    TempFolder folder;
    CopyRelease(AUTHEN_DEMO_RELEASE_DIR, folder.path(), {Damaged(1)});
    ASSERT_TRUE(RunInDosbox(
        folder.path(), {std::string(kCallSpy) + " COLS 31", kDosChecker + std::string(" L"), kScreenDump}));
    const std::optional<DosScreen> screen = ReadScreenDump(folder / "SCREEN.DMP");
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->columns, 31);
    const std::string first = SupportName(1) + " ... Checksum failed.";
    ASSERT_EQ(first.size(), 31u);
    EXPECT_EQ(screen->Text(0), first);
    for (int j = 2; j <= 5; ++j) EXPECT_EQ(screen->Text(j - 1), SupportName(j) + " ... Authenticated");
    EXPECT_EQ(screen->cursorRow, 5);
    EXPECT_EQ(screen->cursorColumn, 0);
}

// A resident program's '*' at each support file's open, written through the BIOS: the listing goes on
// after it, each row starting one column on.
TEST(WatchedCallsDos, ListingGoesOnAfterWhatAnotherProgramWroteThroughTheBios) {
    TempFolder folder;
    CopyRelease(AUTHEN_DEMO_RELEASE_DIR, folder.path());
    ASSERT_TRUE(RunInDosbox(folder.path(),
                            {std::string(kCallSpy) + " T", kDosChecker + std::string(" L"), kScreenDump}));
    const std::optional<DosScreen> screen = ReadScreenDump(folder / "SCREEN.DMP");
    ASSERT_TRUE(screen);
    for (int j = 1; j <= 5; ++j) {
        std::string row = "*";
        row += SupportName(j) + " ... Authenticated";
        EXPECT_EQ(screen->Text(j - 1), row);
    }
    EXPECT_EQ(screen->cursorRow, 5);
    EXPECT_EQ(screen->cursorColumn, 0);
}

// A read refused with an error that has no text of its own: "DosReadFile error : " alone, 20
// characters, fills a 20-column row without a line end, and the cursor stays in that row's last cell.
TEST(WatchedCallsDos, ReportFillingTheRowLeavesTheCursorInItsLastColumn) {
    TempFolder folder;
    CopyRelease(AUTHEN_DEMO_RELEASE_DIR, folder.path());
    constexpr char kReadFault[] = " R 30";
    ASSERT_TRUE(
        RunInDosbox(folder.path(), {std::string(kCallSpy) + " COLS 20", kCallSpy + std::string(kReadFault),
                                    kDosChecker + std::string(" L"), kScreenDump}));
    const std::optional<DosScreen> screen = ReadScreenDump(folder / "SCREEN.DMP");
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->columns, 20);
    EXPECT_EQ(screen->Line(0), "DosReadFile error : ");
    EXPECT_EQ(screen->Text(1), "");
    EXPECT_EQ(screen->cursorRow, 0);
    EXPECT_EQ(screen->cursorColumn, 19);
}

// A divide error and an overflow raised at a known place (in CALLSPY's hook, inside the program's
// first open for reading: AUTHEN's first support file, VERDICT's 314.159): the full report names that
// place and the program's own module, padded to eight characters.
TEST(WatchedCallsDos, DivideErrorAndOverflowReportTheFaultingPlace) {
    struct Program {
        const char* command;
        const char* tail;
        const char* module;
    };
    for (const Program& program :
         {Program{kDosChecker, "L", "AUTHEN  "}, Program{"E:\\VERDICT", "", "VERDICT "}}) {
        for (const char* fault : {"Z", "V"}) {
            SCOPED_TRACE(std::string(program.module) + fault);
            TempFolder folder;
            CopyRelease(AUTHEN_DEMO_RELEASE_DIR, folder.path());
            WriteFileBytes(folder / "314.159", "-1\r\n");
            ASSERT_TRUE(RunInDosbox(
                folder.path(), {std::string(kCallSpy) + " " + fault,
                                Redirected(program.command, program.tail), std::string(kCallSpy) + " LOG"}));
            const std::optional<SpyLog> log = ReadSpyLog(folder / "CALLSPY.LOG");
            ASSERT_TRUE(log);
            char place[16];
            const std::uint32_t at = *fault == 'Z' ? log->dividePlace : log->overflowPlace;
            std::snprintf(place, sizeof place, "%04X:%04X", static_cast<unsigned>(at >> 16),
                          static_cast<unsigned>(at & 0xFFFF));
            EXPECT_EQ(ReadFileBytes(folder / "OUT.TXT"), std::string("\r\nIllegal function call in module ") +
                                                             program.module + " at address " + place +
                                                             "\r\n");
        }
    }
}

TEST(WatchedCallsDos, WordsumEndsWithErrorlevelOneAfterARefusedRead) {
    TempFolder folder;
    WriteFileBytes(folder / "FOUR", "ABCD");
    ASSERT_TRUE(RunInDosbox(folder.path(), {std::string(kCallSpy) + " R", Redirected(kDosWordsum, "FOUR"),
                                            MarkNonZeroExit("READF")}));
    EXPECT_NE(ReadFileBytes(folder / "OUT.TXT").value_or("").find("DosReadFile error"), std::string::npos);
    EXPECT_TRUE(NonZeroExitMarked(folder.path(), "READF"));
}

}  // namespace
