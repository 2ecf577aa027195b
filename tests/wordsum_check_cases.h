// The checks of sums files that the host wordsum and WORDSUM.EXE must answer alike: each case is
// `-c CHECK.SUM` in a folder of the files below, with the lines, messages and exit status both give
// (standard output with LF here; WORDSUM.EXE ends its lines with CR LF and shows its messages on the
// screen). The names stay within what DOS can name, or are files that exist on neither.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/program_run.h"
#include "wordsum/sums_line.h"

struct WordsumCheckCase {
    const char* what;
    std::string sums;  // CHECK.SUM
    std::string output;
    std::string errors;
    int exitCode;
};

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
        escaped += std::string("\\x") + digits[static_cast<unsigned char>(c) >> 4] + digits[c & 0xF];
    }
    return escaped;
}

inline std::vector<WordsumCheckCase> WordsumCheckCases() {
    const std::string warning1of3 = "wordsum: WARNING: 1 of 3 files did NOT match\n";
    std::vector<WordsumCheckCase> cases = {
        {"every file matches, in run order", "34436  FOUR\n16901  ONE\n", "FOUR: OK\nONE: OK\n", "", 0},
        {"CR LF lines, the last without a line end", "5  ONE\r\n34436  FOUR", "ONE: OK\nFOUR: OK\n", "", 0},
        {"a sum taken out of its run does not match", "34436  FOUR\n5  ONE\n16961  SUB/F\n",
         "FOUR: OK\nONE: FAILED\nSUB/F: OK\n", warning1of3, 1},
        {"the sign bit alone differs", "-2147449212  FOUR\n", "FOUR: FAILED\n",
         "wordsum: WARNING: 1 of 1 files did NOT match\n", 1},
        {"a line far longer than its name, every byte escaped",
         "\\34436  " + EscapedEveryByte(Repeated("./", 20) + "FOUR") + "\n",
         Repeated("./", 20) + "FOUR: OK\n", "", 0},
        {"escaped names read back", "\\16961  SUB\\\\F\n\\34436  F\\x4fU\\x52\n",
         "\\SUB\\\\F: OK\nFOUR: OK\n", "", 0},
        {"a file that cannot be opened stops the run; the lines after it still count",
         "34436  FOUR\n1  GONE\n16901  ONE\nbad\n", "FOUR: OK\nGONE: FAILED open or read\n",
         "wordsum: GONE: file not found\n"
         "wordsum: CHECK.SUM: 4: improperly formatted line\n"
         "wordsum: WARNING: 1 line is improperly formatted\n" +
             warning1of3,
         1},
        // In a folder that does not exist, so that DOS, which refuses such names, gives the host's reason.
        {"control bytes in an escaped name reach neither stream raw", "\\0  NO/A\\x1BB\\x07\\rC\\nD\\x7F\n",
         "\\NO/A\\x1BB\\x07\\rC\\nD\\x7F: FAILED open or read\n",
         "wordsum: 'NO/A'$'\\033''B'$'\\a\\r''C'$'\\n''D'$'\\177': path not found\n"
         "wordsum: WARNING: 1 of 1 files did NOT match\n",
         1},
        {"nor in a plain one, a CR before the line end included", "0  NO/T\x1B]0;X\x07\x1B[2J\r\r\n",
         "\\NO/T\\x1B]0;X\\x07\\x1B[2J\\r: FAILED open or read\n",
         "wordsum: 'NO/T'$'\\033'']0;X'$'\\a\\033''[2J'$'\\r': path not found\n"
         "wordsum: WARNING: 1 of 1 files did NOT match\n",
         1},
        {"only improperly formatted lines", "34436 FOUR\n", "",
         "wordsum: CHECK.SUM: 1: improperly formatted line\n"
         "wordsum: CHECK.SUM: no properly formatted lines found\n",
         1},
        {"an empty sums file lists nothing to check", "", "",
         "wordsum: CHECK.SUM: no properly formatted lines found\n", 1},
    };
    // Each kind of improperly formatted line, as line 3 of 4: named, skipped and counted, while the
    // lines around it are checked.
    const std::pair<const char*, std::string> improper[] = {
        {"no name", "34436  "},
        {"one blank", "34436 FOUR"},
        {"a tab", "34436\t FOUR"},
        {"no sum", "  FOUR"},
        {"a plus sign", "+34436  FOUR"},
        {"a sign alone", "-  FOUR"},
        {"past the largest sum", "2147483648  FOUR"},
        {"past the smallest sum", "-2147483649  FOUR"},
        {"far past any sum", "99999999999999999999  FOUR"},
        {"an empty line", ""},
        {"a character 00h in the name", std::string("34436  FO\0UR", 12)},
        {"an escaped 00h", "\\34436  FO\\x00UR"},
        {"a backslash that starts no escape", "\\34436  FO\\qUR"},
        {"an escape cut short", "\\34436  FOU\\x5"},
        {"a backslash at the end", "\\34436  FOUR\\"},
        {"longer than the longest sums line", "34436  " + std::string(kSumsLineCapacity - 6, 'L')},
    };
    for (const auto& [what, line] : improper) {
        cases.push_back({what, "34436  FOUR\n16901  ONE\n" + line + "\r\n34436  FOUR\n",
                         "FOUR: OK\nONE: OK\nFOUR: OK\n",
                         "wordsum: CHECK.SUM: 3: improperly formatted line\n"
                         "wordsum: WARNING: 1 line is improperly formatted\n",
                         1});
    }
    return cases;
}
