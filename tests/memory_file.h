// One file held in memory and read through INT 21h 3Fh as DOS answers a read: for the word-sum tests,
// the word-sum fuzzer and the word-sum benchmark, each of which installs a handler over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dosfile/dos_interface.h"
#include "platform/host/data_segment.h"

struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
    int reads = 0;

    // Answers the read `in` with up to `limit` bytes from the position into DS:DX, as DOS does: the
    // bytes read go to the buffer's start and nothing else is touched; AX holds the count, the carry
    // is clear. Returns where the bytes went (nullptr when DS:DX cannot hold them: nothing is read).
    unsigned char* ServeRead(const DosRegisters& in, DosRegisters& out, std::size_t limit) {
        out = in;
        const std::size_t left = bytes.size() - position;
        std::size_t count = left < limit ? left : limit;
        unsigned char* buffer = HostDataSpan(Word(in.ds), Word(in.dx), static_cast<std::uint32_t>(count));
        if (buffer == nullptr) {
            count = 0;
        } else if (count > 0) {  // an empty file's bytes may be no pointer at all
            std::memcpy(buffer, bytes.data() + position, count);
        }
        position += count;
        ++reads;
        out.ax = static_cast<std::int16_t>(count);
        out.flags = static_cast<std::int16_t>(Word(in.flags) & ~kCarryFlag);
        return buffer;
    }
};
