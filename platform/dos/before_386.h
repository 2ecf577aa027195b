// The end of a run on a processor before the 386 (8086, 8088, 80186, 80286), where none of the
// compiled code can run, which each DOS program defines for itself (platform/dos/authen/before_386.cpp,
// wordsum/dos/before_386.cpp).
#pragma once

// Entered by jump from the entry code, under DOS 2 or later, before anything has been changed: says
// so in the program's own form and ends the program through 4Ch, in 8086 instructions only. Each
// program defines it: the checker writes the short fatal report "Requires a 386 or later" through
// direct console output and ends with exit code 0; WORDSUM.EXE writes "wordsum: Requires a 386 or
// later" on standard error and ends with exit code 1.
extern "C" [[noreturn]] void EndBefore386();
