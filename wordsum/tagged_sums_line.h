// The tagged form of a sums line, "WORDSUM (NAME) = SUM" (md5sum --tag's form), apart from the plain
// form so that WORDSUM.EXE, which does not read it, does not carry it.
#pragma once

#include "wordsum/sums_line.h"

// ParseSumsLine (sums_line.h), and the tagged form besides: after blanks or tabs and an optional '\',
// "WORDSUM", an
// optional blank, '(', a name of at least one character ending at the line's last ')', blanks or
// tabs, '=', blanks or tabs and a sum ending the line.
SumsLineKind ParseAnySumsLine(char* begin, char* end, std::int32_t& sum, char*& name, char*& nameEnd);
