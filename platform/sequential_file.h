// Sequential output to a disk file in the current directory: the result file's open, writes and
// close, and the close at the end. Implemented once for both ports, over DOS services
// (platform/shared/sequential_file.cpp).
#pragma once

#include <cstdint>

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
