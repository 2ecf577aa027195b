// The checks of sums files that the host wordsum and WORDSUM.EXE must answer alike: each case is
// `-c OPTIONS CHECK.SUM` in a folder of the files below, with the lines, messages and exit status both
// give (standard output with LF here; WORDSUM.EXE ends its lines with CR LF and shows its messages on
// the screen). The names stay within what DOS can name, or are files that exist on neither. A file
// that cannot be opened gets each target's reason: the system's words on the host, DOS's on DOS.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/program_run.h"
#include "wordsum/sums_line.h"

struct WordsumCheckCase {
    const char* what;
    std::string options;  // words between -c and CHECK.SUM, separated by blanks
    std::string sums;     // CHECK.SUM
    std::string output;
    std::string errors;
    int exitCode;
};

// Why a listed file could not be opened, on each target.
struct OpenReasons {
    std::string missingFile;
    std::string missingFolder;
};
inline const OpenReasons kHostOpenReasons{"No such file or directory", "No such file or directory"};
inline const OpenReasons kDosOpenReasons{"file not found", "path not found"};

// FOUR and ONE, whose sums depend on the run: ONE's word takes its high byte from FOUR when FOUR
// comes first; and F in the folder SUB. The name SUB\F names that file to DOS; on the host, where a
// backslash is a byte of a name, it names a file of its own with the same bytes (WriteHostCheckCaseFiles).
inline void WriteCheckCaseFiles(const std::string& folder) {
    WriteFileBytes(folder + "/FOUR", "ABCD");  // 0x4241 + 0x4443 = 34436
    WriteFileBytes(folder + "/ONE", "\x05");   // 5 first in a run, 16901 after FOUR
    std::filesystem::create_directory(folder + "/SUB");
    WriteFileBytes(folder + "/SUB/F", "AB");  // 16961
}

inline void WriteHostCheckCaseFiles(const std::string& folder) {
    WriteCheckCaseFiles(folder);
    WriteFileBytes(folder + "/SUB\\F", "AB");
}

inline std::string Repeated(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) repeated += text;
    return repeated;
}

// `name` with every byte as \xHH.
inline std::string EscapedEveryByte(const std::string& name) {
    std::string escaped;
    for (const char c : name) {
        const char digits[] = "0123456789abcdef";
        escaped += "\\x";
        escaped += digits[static_cast<unsigned char>(c) >> 4];
        escaped += digits[c & 0xF];
    }
    return escaped;
}

inline std::vector<WordsumCheckCase> WordsumCheckCases(const OpenReasons& reasons) {
    const std::string mismatch = "wordsum: WARNING: 1 computed checksum did NOT match\n";
    const std::string unread = "wordsum: WARNING: 1 listed file could not be read";
    const std::string improper = "wordsum: WARNING: 1 line is improperly formatted\n";
    const std::string noProperLines = "wordsum: CHECK.SUM: no properly formatted checksum lines found\n";
    std::vector<WordsumCheckCase> cases = {
        {"every file matches, in run order", "", "34436  FOUR\n16901  ONE\n", "FOUR: OK\nONE: OK\n", "", 0},
        {"CR LF lines, the last without a line end", "", "5  ONE\r\n34436  FOUR", "ONE: OK\nFOUR: OK\n", "",
         0},
        {"md5sum's binary mark reads as its text mark", "", "34436 *FOUR\n16901 *ONE\n\\16961 *SUB\\\\F\n",
         "FOUR: OK\nONE: OK\n\\SUB\\\\F: OK\n", "", 0},
        {"blanks and tabs where md5sum takes them", "",
         " \t34436\t FOUR\n\t16901\t*ONE\n \\16961  SUB\\\\F\n", "FOUR: OK\nONE: OK\n\\SUB\\\\F: OK\n", "",
         0},
        {"comments and empty lines are skipped, and count as lines", "-w",
         "# AUTHEN release demo\r\n\r\n34436  FOUR\n\n#\n16901  ONE\nbad\n", "FOUR: OK\nONE: OK\n",
         "wordsum: CHECK.SUM: 7: improperly formatted checksum line\n" + improper, 0},
        {"a sum taken out of its run does not match", "", "34436  FOUR\n5  ONE\n16961  SUB\\F\n5  ONE\n",
         "FOUR: OK\nONE: FAILED\n\\SUB\\\\F: OK\nONE: FAILED\n",
         "wordsum: WARNING: 2 computed checksums did NOT match\n", 1},
        {"the sign bit alone differs", "", "-2147449212  FOUR\n", "FOUR: FAILED\n", mismatch, 1},
        {"a line far longer than its name, every byte escaped", "",
         "\\34436  " + EscapedEveryByte(Repeated("./", 20) + "FOUR") + "\n",
         Repeated("./", 20) + "FOUR: OK\n", "", 0},
        {"escaped names read back", "", "\\16961  SUB\\\\F\n\\34436  F\\x4fU\\x52\n",
         "\\SUB\\\\F: OK\nFOUR: OK\n", "", 0},
        {"a file that cannot be opened stops the run; the lines after it still count", "",
         "34436  FOUR\n1  GONE\n16901  ONE\nbad\n34436  FOUR\n", "FOUR: OK\nGONE: FAILED open or read\n",
         "wordsum: GONE: " + reasons.missingFile + "\n" + improper + unread +
             "\nwordsum: WARNING: the run stopped there: 2 not checked\n",
         1},
        {"with -w, the lines after it are named too", "-w", "1  GONE\nbad\n34436  FOUR\n",
         "GONE: FAILED open or read\n",
         "wordsum: GONE: " + reasons.missingFile +
             "\nwordsum: CHECK.SUM: 2: improperly formatted checksum line\n" + improper + unread +
             "\nwordsum: WARNING: the run stopped there: 1 not checked\n",
         1},
        {"the last listed file cannot be opened: nothing is left unchecked", "", "34436  FOUR\n1  GONE\n",
         "FOUR: OK\nGONE: FAILED open or read\n",
         "wordsum: GONE: " + reasons.missingFile + "\n" + unread + "\n", 1},
        // In a folder that does not exist, so that DOS, which refuses such names, gives the host's reason;
        // lower-case hexadecimal digits read as upper-case ones.
        {"control bytes in an escaped name reach neither stream raw", "",
         "\\0  NO\\\\A\\x1bB\\x07\\rC\\nD\\x7F\\x0a\n",
         "\\NO\\\\A\\x1BB\\x07\\rC\\nD\\x7F\\n: FAILED open or read\n",
         "wordsum: 'NO\\A'$'\\033''B'$'\\a\\r''C'$'\\n''D'$'\\177\\n': " + reasons.missingFolder + "\n" +
             unread + "\n",
         1},
        {"nor in a plain one, a CR before the line end included", "", "0  NO\\T\x1B]0;X\x07\x1B[2J\r\r\n",
         "\\NO\\\\T\\x1B]0;X\\x07\\x1B[2J\\r: FAILED open or read\n",
         "wordsum: 'NO\\T'$'\\033'']0;X'$'\\a\\033''[2J'$'\\r': " + reasons.missingFolder + "\n" + unread +
             "\n",
         1},
        {"only improperly formatted lines", "", "34436 FOUR\n", "", noProperLines, 1},
        {"only improperly formatted lines, named", "-w", "34436 FOUR\n", "",
         "wordsum: CHECK.SUM: 1: improperly formatted checksum line\n" + noProperLines, 1},
        {"only comments", "", "# AUTHEN release demo\r\n", "", noProperLines, 1},
        {"a comment longer than the longest sums line is a comment", "-w",
         std::string(1, '#').append(kSumsLineCapacity + 1, 'C').append("\r\n34436  FOUR\n"), "FOUR: OK\n", "",
         0},
        {"an empty sums file lists nothing to check", "", "", "", noProperLines, 1},
        {"--strict: an improperly formatted line fails the check", "--strict", "34436  FOUR\n34436 FOUR\n",
         "FOUR: OK\n", improper, 1},
        {"--strict with -w", "-w --strict", "34436 FOUR\n34436  FOUR\n", "FOUR: OK\n",
         "wordsum: CHECK.SUM: 1: improperly formatted checksum line\n" + improper, 1},
        {"--strict passes proper lines", "--strict", "# c\n34436  FOUR\n", "FOUR: OK\n", "", 0},
    };
    // Each kind of improperly formatted line, as line 3 of 4: named, skipped and counted, while the
    // lines around it are checked; the exit status stays 0, as md5sum's does.
    const std::pair<const char*, std::string> improperLines[] = {
        {"no name", "34436  "},
        {"no name after the binary mark", "34436 *"},
        {"one blank", "34436 FOUR"},
        {"a tab for the mark", "34436 \tFOUR"},
        {"no blank before the binary mark", "34436*FOUR"},
        {"no sum", "  FOUR"},
        {"blanks before a comment", " # FOUR"},
        {"a plus sign", "+34436  FOUR"},
        {"a sign alone", "-  FOUR"},
        {"past the largest sum", "2147483648  FOUR"},
        {"past the smallest sum", "-2147483649  FOUR"},
        {"far past any sum", "99999999999999999999  FOUR"},
        {"a blank line", " "},
        {"a character 00h in the name", std::string("34436  FO\0UR", 12)},
        {"an escaped 00h", "\\34436  FO\\x00UR"},
        {"a backslash that starts no escape", "\\34436  FO\\qUR"},
        {"an escape cut short", "\\34436  FOU\\x5"},
        {"a backslash at the end", "\\34436  FOUR\\"},
        {"an escaped comment", "\\# FOUR"},
        {"longer than the longest sums line", "34436  " + std::string(kSumsLineCapacity - 6, 'L')},
    };
    for (const auto& [what, line] : improperLines) {
        cases.push_back({what, "-w", "34436  FOUR\n16901  ONE\n" + line + "\r\n34436  FOUR\n",
                         "FOUR: OK\nONE: OK\nFOUR: OK\n",
                         "wordsum: CHECK.SUM: 3: improperly formatted checksum line\n" + improper, 0});
    }
    return cases;
}
