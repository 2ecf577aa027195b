// Release copies, their preparations and the side-by-side runs of the host and DOS checkers.
#include "tests/dos/dos_fixtures.h"

#include <cctype>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/report_place.h"
#include "tools/checked_file_names.h"

namespace fs = std::filesystem;

namespace {

// Both the batch that makes the mark and the lookup after the run use this one name, so the two
// can't drift apart; at seven letters it also fits a DOS folder name.
constexpr char kErrorlevelMark[] = "NOTZERO";

struct SizedFile {
    const char* name;
    std::size_t size;
};

// The sizes sit at edges: nothing at all, an odd count, exactly 1 KiB and one byte over it, and
// 65537 bytes, which a 16-bit count cannot hold.
constexpr SizedFile kWordsumFiles[] = {
    {"EMPTY.BIN", 0}, {"ODD.BIN", 7}, {"K1.BIN", 1024}, {"K1P1.BIN", 1025}, {"BIG.BIN", 64 * 1024 + 1},
};

std::string Upper(std::string text) {
    // toupper is undefined for negative values, so bytes from 80h up must pass through unsigned
    // char first.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// j counts from 1, so file 1 is entry 0 of the table; there is no range check.
std::string SupportName(int j) { return kCheckedFileNames[j - 1]; }

// Compares names without regard to case, since a release may spell them differently from the
// table, and returns the spelling found on disk. Where nothing matches, the table's own spelling
// comes back, so the path is usable but names no existing file.
std::string SupportFile(const std::string& folder, int j) {
    const std::string wanted = Upper(SupportName(j));
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (Upper(entry.path().filename().string()) == wanted) return entry.path().string();
    }
    return folder + "/" + SupportName(j);
}

// Byte i is (start + 7i) mod 251: from start 5 come 5, 12, 19 and so on up to 250, then 6. The
// pattern repeats every 251 bytes, which does not divide 1024, so neighbouring 1 KiB blocks
// differ.
std::string CyclingBytes(std::size_t size, unsigned start) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((start + i * 7) % 251);
    return bytes;
}

// The file is looked up when the preparation runs, in the folder it is given, so one case can be
// applied to any copy.
Preparation Damaged(int j) {
    return [j](const std::string& folder) { DamageFile(SupportFile(folder, j)); };
}

Preparation Missing(int j) {
    return [j](const std::string& folder) { fs::remove(SupportFile(folder, j)); };
}

// The bytes are captured by copy because the preparation runs after this call has returned, when a
// temporary argument is gone.
Preparation Replaced(int j, const std::string& bytes) {
    return [j, bytes](const std::string& folder) { WriteFileBytes(SupportFile(folder, j), bytes); };
}

Preparation EarlierResult(const std::string& bytes) {
    return [bytes](const std::string& folder) { WriteFileBytes(folder + "/314.159", bytes); };
}

void CopyRelease(const std::string& release, const std::string& folder,
                 const std::vector<Preparation>& preparations) {
    CopyFolderFiles(release, folder);
    // Preparations follow the copy, in the order given, so they change only the copy and a later
    // one sees what an earlier one did.
    for (const Preparation& prepare : preparations) prepare(folder);
}

// An empty tail becomes no argument at all, not an empty one; any other tail is a single argument
// with its blanks kept, as in "  l".
ProgramRun RunHostChecker(const std::string& program, const std::string& tail, const std::string& folder) {
    return RunProgram(program, tail.empty() ? std::vector<std::string>{} : std::vector<std::string>{tail},
                      folder);
}

// Tail "L" and output "OUT.TXT" give "program L>OUT.TXT". A blank before the ">" could end up in
// the tail, and "L " does not select the listing.
std::string Redirected(const std::string& program, const std::string& tail, const std::string& output) {
    // DOSBox's shell drops the blank before ">", other shells keep it: write none.
    return program + (tail.empty() ? "" : " " + tail) + ">" + output;
}

bool RunBatchInDosbox(const std::string& folder, const std::vector<std::string>& commands) {
    return RunInDosbox(folder, commands);
}

// Host runs happen at once, case by case, while the DOS commands are collected and run together in
// one session at the end. Entry i of the returned vector belongs to case i; its DOS fields mean
// something only if dosboxEnded is true.
std::vector<SideBySide> RunSideBySide(const Checker& checker, const std::vector<OutcomeCase>& cases,
                                      bool& dosboxEnded, const DosRunner& run) {
    TempFolder dosTop;
    TempFolder hostTop;
    std::vector<SideBySide> runs(cases.size());
    std::vector<std::string> commands;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string name = "CASE" + std::to_string(i);
        const std::string dosFolder = dosTop / name;
        const std::string hostFolder = hostTop / name;
        fs::create_directory(dosFolder);
        fs::create_directory(hostFolder);
        CopyRelease(checker.release, dosFolder, cases[i].preparations);
        // Copied from the prepared DOS folder rather than from the release, so both checkers start
        // from identical bytes; it must come before either checker runs there.
        CopyFolderFiles(dosFolder, hostFolder);

        const ProgramRun host = RunHostChecker(checker.host, cases[i].tail, hostFolder);
        runs[i].hostExitCode = host.exitCode;
        runs[i].hostOutput = host.output;
        runs[i].hostResult = ReadFileBytes(hostFolder + "/314.159");
        // The path starts at the root, so each case is reached whatever folder the previous one
        // left current.
        commands.push_back("cd \\" + name);
        commands.push_back(Redirected(checker.dos, cases[i].tail));
        // A redirection would create its file whatever the condition: a folder marks the exit code.
        commands.push_back(MarkNonZeroExit(kErrorlevelMark));
    }
    dosboxEnded = run(dosTop.path(), commands);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string dosFolder = dosTop / ("CASE" + std::to_string(i));
        runs[i].dosOutput = ReadFileBytes(dosFolder + "/OUT.TXT");
        runs[i].dosResult = ReadFileBytes(dosFolder + "/314.159");
        // The DOS side tells only zero from non-zero, and a missing mark counts as zero.
        runs[i].dosExitCodeZero = !NonZeroExitMarked(dosFolder, kErrorlevelMark);
    }
    return runs;
}

// An expected nullopt means no 314.159 may be left. Cases that damage one file and remove the next
// show that a launch stops at the first failure: reaching the missing file would end without the
// 0.
std::vector<OutcomeCase> DemoReleaseOutcomes() {
    return {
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
        {"listing, file 3 missing", "L", {EarlierResult(kMinusOne), Missing(3)}, std::nullopt},
        {"launch, all pass: a longer earlier result is replaced whole",
         "",
         {EarlierResult("-1\r\n-1\r\nsomething longer\r\n\x1a")},
         kMinusOne},
        {"launch, file 3 fails first: an earlier -1 becomes 0",
         "",
         {EarlierResult(kMinusOne), Damaged(3), Missing(4)},
         kZero},
        {"launch, file 4 fails first: the notice, and an earlier -1 becomes 0",
         "",
         {EarlierResult(kMinusOne), Damaged(4), Missing(5)},
         kZero},
        {"launch by LIST", "LIST", {Damaged(1)}, kZero},
        {"launch by /L", "/L", {Damaged(5)}, kZero},
        {"launch, file 1 missing: an earlier -1 is gone",
         "",
         {EarlierResult(kMinusOne), Missing(1)},
         std::nullopt},
    };
}

std::vector<OutcomeCase> TestReleaseOutcomes() {
    std::vector<OutcomeCase> cases = {
        {"listing, all pass", "L", {}, kMinusOne},
        {"launch, all pass", "", {}, kMinusOne},
        {"listing, every file damaged",
         "L",
         {Damaged(1), Damaged(2), Damaged(3), Damaged(4), Damaged(5)},
         std::nullopt},
    };
    // Damaging one file per launch makes each position in turn the first failure.
    for (int j = 1; j <= 5; ++j) {
        cases.push_back({"launch, file " + std::to_string(j) + " damaged", "", {Damaged(j)}, kZero});
    }
    return cases;
}

// "if errorlevel 1" holds for every exit code of 1 or more, not just 1.
std::string MarkNonZeroExit(const std::string& mark) { return "if errorlevel 1 md " + mark; }

bool NonZeroExitMarked(const std::string& folder, const std::string& mark) {
    return fs::is_directory(folder + "/" + mark);
}

std::string AuthenticatedLines() {
    std::string lines;
    for (int j = 1; j <= 5; ++j) lines += SupportName(j) + "... Authenticated\r\n";
    return lines;
}

void ExpectSameAsHost(const Checker& checker, const std::vector<OutcomeCase>& cases, const DosRunner& run) {
    bool ended = false;
    const std::vector<SideBySide> runs = RunSideBySide(checker, cases, ended, run);
    // Stops here on a timeout, as the DOS results would then be incomplete.
    ASSERT_TRUE(ended) << "the DOS run did not end within its time limit";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].label);
        EXPECT_EQ(runs[i].hostExitCode, 0);
        EXPECT_TRUE(runs[i].dosExitCodeZero);
        EXPECT_EQ(runs[i].dosOutput, runs[i].hostOutput);
        EXPECT_EQ(runs[i].dosResult, runs[i].hostResult);
        // With the comparison above, this ties both checkers to the expected result, so the two
        // agreeing on a wrong one still fails. An absent file and an empty one compare as
        // different.
        EXPECT_EQ(runs[i].dosResult, cases[i].result);
    }
}

void ExpectWordsumSumsOfTheHost(const DosRunner& run, const std::string& wordsum) {
    TempFolder folder;
    unsigned start = 3;
    for (const SizedFile& file : kWordsumFiles)
        WriteFileBytes(folder / file.name, CyclingBytes(file.size, start += 40));
    // ODD.BIN comes twice in each order, after a different file each time, so a sum that depends
    // on what the previous file left behind is exercised.
    const std::vector<std::vector<std::string>> orders = {
        {"K1P1.BIN", "ODD.BIN", "EMPTY.BIN", "K1.BIN", "BIG.BIN", "ODD.BIN"},
        {"BIG.BIN", "ODD.BIN", "K1P1.BIN", "EMPTY.BIN", "ODD.BIN", "K1.BIN"},
    };
    std::vector<std::string> commands;
    for (std::size_t i = 0; i < orders.size(); ++i) {
        std::string names;
        for (const std::string& name : orders[i]) names += (names.empty() ? "" : " ") + name;
        commands.push_back(Redirected(wordsum, names, "SUMS" + std::to_string(i) + ".TXT"));
    }
    ASSERT_TRUE(run(folder.path(), commands)) << "the DOS run did not end within its time limit";
    for (std::size_t i = 0; i < orders.size(); ++i) {
        const ProgramRun host = RunProgram(AUTHEN_WORDSUM, orders[i], folder.path());
        ASSERT_EQ(host.exitCode, 0);
        // The DOS text has CR LF line ends, so the host's output is converted before comparing.
        EXPECT_EQ(ReadFileBytes(folder / ("SUMS" + std::to_string(i) + ".TXT")), WithCrLf(host.output))
            << "order " << i;
    }
}
