// The main routine that the DOS start-up enters, which each DOS program defines for itself
// (platform/dos/authen/main.cpp, wordsum/dos/wordsum.cpp).
#pragma once

// Entered once after the start-up has prepared the machine: the check run for AUTHEN.EXE, the tool's
// own for WORDSUM.EXE. It ends the program itself.
[[noreturn]] void DosMain();
