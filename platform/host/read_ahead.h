// Read-ahead for the host layer: the program reads in pieces of 1 KiB, the OS is asked for far more.
#pragma once

#include <cstdint>

// Copies up to `count` bytes of the file `fd` (DOS handle `handle`) from `position` on into `out`,
// and returns how many it copied: fewer than `count` only at the end of the file. A failure of the
// OS returns -errno, and `out` may then hold some of the bytes. Bytes come from one block kept for
// the handle that read last; a read elsewhere refills it. A file that another program cuts short or
// makes unreadable is seen as it was up to the end of the block already read, and from there on as it
// now is: the short count, or the failure, that reading it then gives. A block that reached the
// file's end holds that end too: a file that grows after it was read that far still ends there, and a
// small file costs one read of the OS.
long ReadAhead(std::uint16_t handle, int fd, std::uint32_t position, unsigned char* out, std::uint16_t count);

// Forgets the block. Every change to any file's contents calls this: two handles may name one file.
void DropReadAhead();

// Forgets the block when it belongs to `handle` (the handle is being closed and may be reused).
void DropReadAheadOf(std::uint16_t handle);
