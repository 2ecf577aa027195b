// CommandTail: the DOS command tail, normalised for the choice of run mode.
#pragma once

#include "check/byte_string.h"
#include "platform/command_tail_area.h"

using CommandTailText = ByteString<kCommandTailAreaSize>;

// From `area` (the bytes from offset 81h of the program segment prefix): skips leading 20h bytes only,
// takes what follows up to the first 00h or 0Dh (or the area's end), and upper-cases a-z. Every other
// byte is kept, trailing blanks included.
void NormaliseCommandTail(const char (&area)[kCommandTailAreaSize], CommandTailText& tail);

// The normalised tail of this run.
void CommandTail(CommandTailText& tail);
