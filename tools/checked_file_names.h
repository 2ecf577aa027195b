// The names of the five checked files, in table order: the order a check run takes them in.
#pragma once

inline constexpr int kCheckedFileNameCount = 5;
inline constexpr const char* kCheckedFileNames[kCheckedFileNameCount] = {
    "PELLIX.EXE", "STOCK.pal", "CORE.pal", "TOUR1.BAS", "TOUR2.BAS"};
