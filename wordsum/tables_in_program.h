// The check tables built into a program of this project (AUTHEN.EXE, the host authen), found in the
// program file's bytes alone: no link map is needed, so a shipped program is enough.
#pragma once

#include "wordsum/tables_in_child.h"

enum class TablesSearch : std::uint8_t {
    Found,       // `tables` holds the first stream in the file that decodes
    NoTables,    // no stream in the file decodes
    NotRead,     // the file could not be opened or read; `error` holds the errno
    NotStarted,  // no child could be started to decode a stream; `error` holds the errno
};

// The built-in stream starts with the five sums, two items each, followed by the five names' character
// codes, one item each. Every place where those codes stand as 16-bit or as 32-bit little-endian
// items (the width TableItems has on one target or another) is a candidate, read from its sums on;
// the first in file order that the checker's decoder decodes is taken. The file is read once, front
// to back, so it may be a pipe; "-" is standard input.
TablesSearch FindProgramTables(const char* path, DecodedTables& tables, int& error);
