// Why the host wordsum could not sum a file, in the system's words, as md5sum says it: the sums child
// hands back DOS's code for a refused open, and the code stands for the system's reason.
#pragma once

#include "tools/sums_in_child.h"

// The reason for `result`, a file that was not summed, named `name` as given: "No such file or
// directory" for a missing file or folder, "Is a directory", "Permission denied", "Too many open
// files"; any other end as NotSummedReason gives it, written into `text` if need be.
const char* FileReason(const char* name, const FileSum& result, char (&text)[sizeof FileSum::report + 32]);
