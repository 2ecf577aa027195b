// The DOS handle table of the host layer: which POSIX descriptor and file position a DOS handle means.
#pragma once

#include <cstdint>

#include "platform/configuration.h"

enum class HandleAccess : std::uint8_t { Read, Write, ReadWrite };

struct HostFile {
    int fd;
    HandleAccess access;
    // DOS keeps a 32-bit file pointer; the layer reads and writes at it with pread/pwrite, so the
    // descriptor's own offset never matters.
    std::uint32_t position;
};

// As in DOS: handles 0 to 4 are the standard devices, files get the rest.
inline constexpr std::uint16_t kHandleSlots = AUTHEN_HANDLE_SLOTS;
inline constexpr std::uint16_t kFirstFileHandle = 5;

// Enters `fd` under the lowest free handle and returns that handle, or -1 when every slot is taken.
int ClaimHandle(int fd, HandleAccess access);

struct HandleSlot {
    bool open;
    HostFile file;
};

// The table, indexed by handle; only the functions here change it. It is visible so that FindHandle,
// on the path of every read, builds into its callers.
extern HandleSlot handleSlots[kHandleSlots];

// The file behind `handle`, or nullptr when it names no file the layer opened (the standard
// handles included).
inline HostFile* FindHandle(std::uint16_t handle) {
    if (handle < kFirstFileHandle || handle >= kHandleSlots || !handleSlots[handle].open) {
        return nullptr;
    }
    return &handleSlots[handle].file;
}

// Frees the slot of `handle`; its descriptor is the caller's to close.
void ReleaseHandle(std::uint16_t handle);

// True when a slot is free for one more file.
bool HandleAvailable();

// Closes every handle that the layer opened (program end).
void CloseAllHostHandles();
