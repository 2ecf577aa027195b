// One static block shared by all handles: the program reads one file at a time, so one block gives
// the speed, and memory stays at its size whatever the files' sizes and however many are open.
#include "platform/host/read_ahead.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "platform/configuration.h"

namespace {

constexpr std::uint32_t kBlockBytes = AUTHEN_READ_AHEAD_BYTES;

struct Block {
    bool valid;
    std::uint16_t handle;
    std::uint32_t start;   // file position of data[0]
    std::uint32_t length;  // bytes held; fewer than kBlockBytes when the file ended there
    unsigned char data[kBlockBytes];
};

Block block;

// Fills the block from `position`, looping over short reads until it is full or the file ends.
long Refill(std::uint16_t handle, int fd, std::uint32_t position) {
    block.valid = false;
    std::uint32_t filled = 0;
    while (filled < kBlockBytes) {
        const ssize_t got =
            ::pread(fd, block.data + filled, kBlockBytes - filled, static_cast<off_t>(position) + filled);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -errno;
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::uint32_t>(got);
    }
    block.valid = true;
    block.handle = handle;
    block.start = position;
    block.length = filled;
    return filled;
}

}  // namespace

long ReadAhead(std::uint16_t handle, int fd, std::uint32_t position, unsigned char* out,
               std::uint16_t count) {
    std::uint32_t copied = 0;
    while (copied < count) {
        const std::uint32_t at = position + copied;
        const bool held =
            block.valid && block.handle == handle && at >= block.start && at - block.start < block.length;
        if (!held) {
            const long filled = Refill(handle, fd, at);
            if (filled < 0) {
                return filled;
            }
            if (filled == 0) {
                break;  // end of file
            }
        }
        const std::uint32_t offset = at - block.start;
        std::uint32_t piece = block.length - offset;
        if (piece > count - copied) {
            piece = count - copied;
        }
        std::memcpy(out + copied, block.data + offset, piece);
        copied += piece;
    }
    return static_cast<long>(copied);
}

void DropReadAhead() { block.valid = false; }

void DropReadAheadOf(std::uint16_t handle) {
    if (block.handle == handle) {
        block.valid = false;
    }
}
