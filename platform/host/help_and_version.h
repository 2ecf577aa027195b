// `authen --help` and `authen --version`: the host program's own answers, given before the program
// starts, so they neither clear the screen nor touch a file.
#pragma once

// True when the one argument is exactly "--help" or "--version". Every other command tail, a near
// miss such as "--HELP", "-h" or "--help x" included, is the product's and selects its mode.
bool AsksForHelpOrVersion(int argc, char** argv);

// The name of the release whose sums the tables hold: defined beside the tables each checker is
// built with (cmake/authen_tables.cmake), as the build was told.
extern const char kReleaseName[];

// Writes the usage (for "--help") or, for "--version", "authen (AUTHEN) VERSION", the release's
// name and the five names with the sums decoded from the tables (wordsum's "SUM  NAME" lines, in
// run order), then the copyright and licence lines, to standard output. The exit status: 0, or 1 after
// "authen: write error: REASON" on standard error when standard output could not take the text.
int AnswerHelpOrVersion(const char* option);
