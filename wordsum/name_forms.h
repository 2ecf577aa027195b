// How wordsum shows a name, on both targets: a name comes from the command line or from a sums file,
// so it may hold bytes that a terminal or an ANSI driver would act on, and none of them is written raw.
// Target-neutral, so that WORDSUM.EXE and the host wordsum show names alike.
#pragma once

#include <cstdint>

// Where a form goes: `length` bytes appended to the output being made.
using AppendBytes = void (*)(const char* bytes, std::uint16_t length);

// True when a sum or verdict line that shows the name escapes it: the name holds a byte below 20h,
// 7Fh or a backslash. Such a line starts with a backslash, as md5sum marks its escaped lines.
bool NameNeedsEscapes(const char* name, std::uint16_t length);

// The name as an escaped line shows it: backslash as "\\", LF as "\n", CR as "\r", every other byte
// below 20h and 7Fh as "\xHH" (upper-case digits); the rest as it is.
void AppendEscapedName(AppendBytes append, const char* name, std::uint16_t length);

// The name as a message on standard error shows it, quoted for the shell as coreutils quotes a file
// name in its diagnostics: as it is when it needs no quoting; otherwise in single quotes, a single
// quote as '\'', a control byte as $'\n' or $'\033' outside the quotes ('a'$'\033''b'); a name of
// letters, digits, blanks and apostrophes in double quotes instead. Bytes from 80h on count as
// printable characters.
void AppendQuotedName(AppendBytes append, const char* name, std::uint16_t length);

// Undoes AppendEscapedName in place over [begin, end): true with the name's new end in `end`, false
// for a backslash that starts none of its escapes.
bool UndoEscapes(char* begin, char*& end);
