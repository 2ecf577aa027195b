// The terminal's terminfo entry, found where the terminfo library would look and handed to it as
// the bytes that were checked: an entry comes from outside the program (TERMINFO, ~/.terminfo,
// TERMINFO_DIRS), and a FIFO or a device there would keep the library's read waiting for ever.
#pragma once

#include <cstddef>

// The library's own limit on a compiled entry.
inline constexpr std::size_t kMostTerminfoEntryBytes = 32768;

// The system's folders of compiled entries, in the library's order, as `infocmp -D` lists them.
inline constexpr const char* kSystemTerminfoFolders[] = {"/etc/terminfo", "/lib/terminfo",
                                                         "/usr/share/terminfo"};

// setupterm for the entry named `name` and the terminal `fd`, with the entry read by us first: the
// first of $TERMINFO, $HOME/.terminfo, each folder of $TERMINFO_DIRS (an empty one is
// /usr/share/terminfo) and kSystemTerminfoFolders whose `<folder>/<first letter>/<name>` can be
// opened decides, links followed. It is taken only when it is a plain file of at most
// kMostTerminfoEntryBytes; the library then gets those bytes in its environment (TERMINFO=hex:...,
// with `name` among the entry's names, as a link that makes an alias needs) and nothing else of it,
// so no file can be swapped or added between the check and the read. False,
// and no entry loaded, for anything else: no such file, a FIFO, a device, a folder, a larger file, a
// name the library would not look up (empty, `.`, `..`, holding `/`), or an entry the library
// refuses. A description given in TERMINFO itself (`hex:`, `b64:`) is not used.
bool SetUpTerminfoEntry(const char* name, int fd);
