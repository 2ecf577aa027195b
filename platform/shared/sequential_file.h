// Sequential output to a disk file in the current directory, through DOS services.
#pragma once

#include <cstdint>

// Removes the file named by the ASCIIZ `name` (INT 21h 41h). Where DOS refuses the removal of a file
// that is there, the file is cut to length 0 instead when it can be opened for writing (open, write
// of zero bytes, close). Every refusal is ignored, a DOS critical error (a write-protected disk, a
// drive not ready) in any of these calls included.
void RemoveOrEmptyDiskFile(const char* name);

// Opens the file named by the ASCIIZ `name` for output: an existing file is opened for writing and cut
// to length 0, a missing one is created with normal attributes. A refusal ends the program through the
// fatal error report: "Path not found", "Too many files" (no free handle, or no directory entry for
// the new file), "Permission denied" (a place that takes no writes: a write-protect code, or a
// refusal on a CD-ROM drive; a sharing or lock violation) or "Path/File access error" (any other
// refusal, a read-only file, a directory or a link of the name among them).
void OpenSequentialFile(const char* name);

// Writes `length` bytes to the open file; a write that stores fewer ends with "Disk full".
void WriteSequentialFile(const char* text, std::uint16_t length);

// Closes the open file; its content is on the disk afterwards.
void CloseSequentialFile();

// Program end's first closing step: closes the file if it is still open. Returns at once otherwise.
void CloseOpenSequentialFile();
