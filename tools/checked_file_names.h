// The names of the five checked files, in table order: the order a check run takes them in. Written
// here and nowhere else: the table generator builds them into the checker, wordsum and the tests take
// them from here, and the build reads them out of this file for itself (cmake/authen_tables.cmake)
// and for the scripts (BUILD/checked_file_names.txt, one name a line).
#pragma once

inline constexpr int kCheckedFileNameCount = 5;
inline constexpr const char* kCheckedFileNames[kCheckedFileNameCount] = {
    "PELLIX.EXE", "STOCK.pal", "CORE.pal", "TOUR1.BAS", "TOUR2.BAS"};
