// The word sum: the checksum that decides whether a support file is intact.
#pragma once

#include <cstdint>

inline constexpr std::int16_t kReadRequestCount = 1024;
inline constexpr std::uint16_t kReadBufferWords = 1025;

// The sum of the file being checked; zero at start, wraps modulo 2^32.
extern std::int32_t WordSum;

// Shared by every read of the run and never cleared: the last word of an odd piece can take its high
// byte from an earlier, longer read (of this file or of a file checked before it).
extern std::int16_t ReadBuffer[kReadBufferWords];

// n / 2 - 1 rounded to the nearest integer, halfway cases to the even one, for n from 0 to 1024:
// the index of the last word of a piece of n bytes that enters the sum (-1: none).
constexpr std::int16_t LastWordIndex(std::int16_t n) {
    // Unsigned: n is never negative, and halving it then takes a shift, not a signed division.
    const auto bytes = static_cast<std::uint16_t>(n);
    if (bytes % 2 == 0) {
        return static_cast<std::int16_t>(bytes / 2 - 1);
    }
    // Both 4m + 1 and 4m + 3 lie halfway between 2m - 1 / 2m and 2m / 2m + 1: the even one is 2m.
    return static_cast<std::int16_t>((bytes / 4) * 2);
}

// Reads the open file `handle`, positioned at its start, in pieces of 1024 bytes into ReadBuffer until
// a read returns fewer, and adds the words of every piece up to LastWordIndex into WordSum.
void SumFile(const std::int16_t& handle);

// Adds the words of a piece of `bytesRead` bytes (0 to 1024) that lies in ReadBuffer into WordSum, as
// SumFile adds each piece it reads: for bytes that come from elsewhere than a DOS file (a tool's
// standard input), placed in ReadBuffer as a read would place them.
void SumPiece(std::int16_t bytesRead);
