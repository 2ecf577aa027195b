// wordsum --check: the files that a sums file lists, summed in its order as one run and compared with
// its sums.
#pragma once

enum class CheckReport : unsigned char {
    Every,     // a line for every file
    Failures,  // --quiet: lines for the files that fail only
    None,      // --status: no lines and no warning; the exit status tells
};

// Checks the sums file `path` ("-": standard input), whose lines end in LF or CR LF and name files
// relative to the current folder; an improperly formatted line is named, skipped and counted, as
// coreutils' -c --warn does. The whole file is read before the first sum is taken. Returns 0 when every
// line listed a file and every listed file matched, 1 otherwise.
int CheckSumsFile(const char* path, CheckReport report);
