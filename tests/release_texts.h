// What the checker writes for the test release with standard output redirected: its names as the
// tables hold them and as the test release stores them, the report lines, the missing-file report
// and the notice.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>

#include "check/check_tables.h"
#include "tests/test_release_names.h"
#include "tools/checked_file_names.h"

inline constexpr const auto& kTableNames = kCheckedFileNames;

// In the redirected stream the name's 00h is left out.
inline std::string ReportLine(int j, bool passes) {
    return std::string(kTableNames[j - 1]) + (passes ? "... Authenticated" : "... Checksum failed.") + "\r\n";
}

inline std::string MissingReport(int j) {
    return std::string("Wowsers... The file ") + kTableNames[j - 1] +
           "is missing!\r\nSorry, but without this file Tavrel cannot run.\r\nTry a fresh copy of "
           "Tavrel.\r\n";
}

// The 17 lines, decoded from the tables the test programs link.
inline std::string Notice() {
    DecodeTables();
    std::string text;
    for (int k = 1; k <= kNoticeLineCount; ++k) {
        text += std::string(NoticeLines[k].bytes, NoticeLines[k].length) + "\r\n";
    }
    return text;
}

// The report lines of files 1 to `last`, each passing unless `failing` names it.
inline std::string ReportLines(int last, std::initializer_list<int> failing = {}) {
    std::string lines;
    for (int j = 1; j <= last; ++j) {
        lines += ReportLine(j, std::find(failing.begin(), failing.end(), j) == failing.end());
    }
    return lines;
}
