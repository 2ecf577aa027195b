// `authen --help` and `authen --version`: the host program's own answers, given before the program
// starts, so they neither clear the screen nor touch a file.
#pragma once

// True when the one argument is exactly "--help" or "--version". Every other command tail, a near
// miss such as "--HELP", "-h" or "--help x" included, is the product's and selects its mode.
bool AsksForHelpOrVersion(int argc, char** argv);

// Writes the usage (for "--help") or "authen (AUTHEN) VERSION" and the copyright and licence lines
// (for "--version") to standard output. The exit status: 0, or 1 after "authen: write error: REASON" on
// standard error when standard output could not take the text.
int AnswerHelpOrVersion(const char* option);
