// The DOS platform's one header for its programs: the main routine that its start-up enters.
#pragma once

// Entered once after the start-up has prepared the machine: the check run for AUTHEN.EXE, the tool's
// own for WORDSUM.EXE. It ends the program itself.
[[noreturn]] void DosMain();
