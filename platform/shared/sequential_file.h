// The checkers' start step before the check run: an earlier result file removed (or emptied), through
// DOS services. Called by each checker's start (platform/host/main.cpp, platform/dos/authen/main.cpp),
// never by WORDSUM.EXE; its code shares the name and write buffers of platform/sequential_file.h's
// output in sequential_file.cpp.
#pragma once

// Removes the file named by the ASCIIZ `name` (INT 21h 41h). Where DOS refuses the removal of a file
// that is there, the file is cut to length 0 instead when it can be opened for writing (open, write
// of zero bytes, close). Every refusal is ignored, a DOS critical error (a write-protected disk, a
// drive not ready) in any of these calls included.
void RemoveOrEmptyDiskFile(const char* name);
