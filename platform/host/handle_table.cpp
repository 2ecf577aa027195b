// The handle table: a fixed array of slots, as DOS's job file table.
#include "platform/host/handle_table.h"

#include <unistd.h>

#include "platform/host/read_ahead.h"

HandleSlot handleSlots[kHandleSlots];

int ClaimHandle(int fd, HandleAccess access) {
    for (std::uint16_t handle = kFirstFileHandle; handle < kHandleSlots; ++handle) {
        if (!handleSlots[handle].open) {
            handleSlots[handle] = HandleSlot{true, HostFile{fd, access, 0}};
            return handle;
        }
    }
    return -1;
}

void ReleaseHandle(std::uint16_t handle) {
    if (FindHandle(handle) != nullptr) {
        DropReadAheadOf(handle);
        handleSlots[handle].open = false;
    }
}

bool HandleAvailable() {
    for (std::uint16_t handle = kFirstFileHandle; handle < kHandleSlots; ++handle) {
        if (!handleSlots[handle].open) {
            return true;
        }
    }
    return false;
}

void CloseAllHostHandles() {
    for (std::uint16_t handle = kFirstFileHandle; handle < kHandleSlots; ++handle) {
        if (HostFile* file = FindHandle(handle)) {
            // Linux frees the descriptor even when close reports EINTR, so it is not retried.
            ::close(file->fd);
            ReleaseHandle(handle);
        }
    }
}
