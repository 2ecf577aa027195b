// The lines that follow a program's version line in `authen --version`, `wordsum --version` and
// WORDSUM.EXE's `/?`: the copyright as LICENSE states it and the licence, in the words GNU programs
// use. Each line without its line end, since the DOS program ends its lines with CR LF.
#pragma once

inline constexpr char kCopyrightNotice[] = "Copyright (c) 2026 The AUTHEN developers";
inline constexpr char kLicenceNotice[] = "License MIT: <https://opensource.org/licenses/MIT>.";
inline constexpr const char* kWarrantyNotice[] = {
    "This is free software: you are free to change and redistribute it.",
    "There is NO WARRANTY, to the extent permitted by law.",
};
