// One static block shared by all handles: the program reads one file at a time, so one block gives
// the speed, and memory stays at its size whatever the files' sizes and however many are open.
#include "platform/host/read_ahead.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "platform/configuration.h"

namespace {

constexpr std::uint32_t kBlockBytes = AUTHEN_READ_AHEAD_BYTES;

// Page-aligned, so that the kernel copies whole pages into it and the copies out of it start on a
// cache line whenever the program's reads do.
alignas(4096) unsigned char blockData[kBlockBytes];

struct Block {
    bool valid;
    // The OS gave fewer bytes than asked: the file ended at the block's end when it was read.
    bool endsFile;
    std::uint16_t handle;
    std::uint32_t start;   // file position of blockData[0]
    std::uint32_t length;  // bytes held
};

Block block;

// Fills the block from `position` with one read of the OS, more only when a signal cut it off before
// it had read anything. A regular file gives fewer bytes than asked only where it ends (as it stood at
// that moment), so the block then also holds the file's end, and the reads after it need no call.
long Refill(std::uint16_t handle, int fd, std::uint32_t position) {
    block.valid = false;
    ssize_t got;
    do {
        got = ::pread(fd, blockData, kBlockBytes, static_cast<off_t>(position));
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        return -errno;
    }
    block.valid = true;
    block.endsFile = static_cast<std::uint32_t>(got) < kBlockBytes;
    block.handle = handle;
    block.start = position;
    block.length = static_cast<std::uint32_t>(got);
    return got;
}

bool Holds(std::uint16_t handle, std::uint32_t position) {
    return block.valid && block.handle == handle && position >= block.start &&
           position - block.start < block.length;
}

// Whether the block read up to the file's end and `position` lies at or past that end: nothing more to
// read there, as the OS would say.
bool PastTheEnd(std::uint16_t handle, std::uint32_t position) {
    return block.valid && block.endsFile && block.handle == handle && position >= block.start &&
           position - block.start >= block.length;
}

// A read that the block does not hold whole: it takes what the block holds, refills it from where that
// ends, and so on, until the count is copied or the file ends.
[[gnu::noinline]] long ReadAcrossBlocks(std::uint16_t handle, int fd, std::uint32_t position,
                                        unsigned char* out, std::uint16_t count) {
    std::uint32_t copied = 0;
    while (copied < count) {
        const std::uint32_t at = position + copied;
        if (PastTheEnd(handle, at)) {
            break;
        }
        if (!Holds(handle, at)) {
            const long filled = Refill(handle, fd, at);
            if (filled < 0) {
                return filled;
            }
            if (filled == 0) {
                break;  // end of file
            }
        }
        const std::uint32_t from = at - block.start;
        std::uint32_t piece = block.length - from;
        if (piece > count - copied) {
            piece = count - copied;
        }
        std::memcpy(out + copied, blockData + from, piece);
        copied += piece;
    }
    return static_cast<long>(copied);
}

}  // namespace

long ReadAhead(std::uint16_t handle, int fd, std::uint32_t position, unsigned char* out,
               std::uint16_t count) {
    // Nearly every read lies wholly inside the block: one test and the copy.
    const std::uint32_t offset = position - block.start;
    if (Holds(handle, position) && count <= block.length - offset) {
        std::memcpy(out, blockData + offset, count);
        return count;
    }
    return ReadAcrossBlocks(handle, fd, position, out, count);
}

void DropReadAhead() { block.valid = false; }

void DropReadAheadOf(std::uint16_t handle) {
    if (block.handle == handle) {
        block.valid = false;
    }
}
