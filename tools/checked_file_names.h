// The names of the five checked files, in table order: the order a check run takes them in. The one
// source of every name the code uses: the table generator builds them into the checker, wordsum and
// the tests take them from here, and the build reads them out of this file for itself
// (cmake/authen_tables.cmake) and for the scripts (BUILD/checked_file_names.txt, one name a line).
// The documents write them out as well, as text for their readers that no build reads: the Debian
// package's description (cmake/debian_package.cmake), README.md, NEWS.md, both manual pages,
// packaging/freedos/README.TXT, release/README.md, and the expected screens and texts of a few tests.
#pragma once

inline constexpr int kCheckedFileNameCount = 5;
inline constexpr const char* kCheckedFileNames[kCheckedFileNameCount] = {
    "PELLIX.EXE", "STOCK.pal", "CORE.pal", "TOUR1.BAS", "TOUR2.BAS"};
