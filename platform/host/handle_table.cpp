// The handle table: a fixed array of slots, as DOS's job file table.
#include "platform/host/handle_table.h"

#include <unistd.h>

#include "platform/host/read_ahead.h"

namespace {

struct Slot {
    bool open;
    HostFile file;
};

Slot slots[kHandleSlots];

}  // namespace

int ClaimHandle(int fd, HandleAccess access) {
    for (std::uint16_t handle = kFirstFileHandle; handle < kHandleSlots; ++handle) {
        if (!slots[handle].open) {
            slots[handle] = Slot{true, HostFile{fd, access, 0}};
            return handle;
        }
    }
    return -1;
}

HostFile* FindHandle(std::uint16_t handle) {
    if (handle < kFirstFileHandle || handle >= kHandleSlots || !slots[handle].open) {
        return nullptr;
    }
    return &slots[handle].file;
}

void ReleaseHandle(std::uint16_t handle) {
    if (FindHandle(handle) != nullptr) {
        DropReadAheadOf(handle);
        slots[handle].open = false;
    }
}

bool HandleAvailable() {
    for (std::uint16_t handle = kFirstFileHandle; handle < kHandleSlots; ++handle) {
        if (!slots[handle].open) {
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
