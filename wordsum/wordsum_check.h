// wordsum --check: the files that a sums file lists, summed in its order as one run and compared with
// its sums.
#pragma once

enum class CheckReport : unsigned char {
    Every,     // a line for every file
    Failures,  // --quiet: lines for the files that fail only
    None,      // --status: no lines and no warning; the exit status tells
};

struct CheckOptions {
    CheckReport report = CheckReport::Every;
    bool warn = false;    // --warn: each improperly formatted line named where it stands
    bool strict = false;  // --strict: an improperly formatted line fails the check
};

// Checks the sums file `path` ("-": standard input), whose lines end in LF or CR LF and name files
// relative to the current folder, as md5sum -c checks its own: empty lines and comments are skipped;
// an improperly formatted line is counted (and named with --warn). The whole file is read before the
// first sum is taken. Returns 0 when the file listed a file, every listed file matched, and (with
// --strict) no line was improperly formatted; 1 otherwise.
int CheckSumsFile(const char* path, const CheckOptions& options);
