// The built-in check tables and their decoding from the item stream TableItems.
#pragma once

#include <cstdint>

#include "check/byte_string.h"

inline constexpr std::int16_t kMaxCheckedFiles = 5;
inline constexpr std::int16_t kNoticeLineCount = 17;
// A name's capacity leaves room for the 00h that the check run appends.
inline constexpr std::uint16_t kCheckedFileNameCapacity = 64;
inline constexpr std::uint16_t kNoticeLineCapacity = 80;

using CheckedFileName = ByteString<kCheckedFileNameCapacity>;
using NoticeLine = ByteString<kNoticeLineCapacity>;

// Tables are indexed from 1, as the check run counts its files and lines: entry 0 is unused.
extern std::int16_t CheckedFileCount;
extern std::int32_t ExpectedSums[kMaxCheckedFiles + 1];
extern CheckedFileName CheckedFiles[kMaxCheckedFiles + 1];
extern NoticeLine NoticeLines[kNoticeLineCount + 1];

// The stream is held in 16-bit items; a sum, the one 32-bit item, takes two: low half, then high.
// The built-in stream is generated at build time from a release folder.
extern const std::int16_t TableItems[];
extern const std::uint16_t TableItemCount;

// Decodes TableItems into the tables. Reading past the last item ends with "Out of DATA", a character
// code outside 0-255 with "Illegal function call", an entry longer than its capacity with
// "Out of string space" (all through the fatal error report).
void DecodeTables();

// The same decoding over any stream; DecodeTables is this over TableItems. Returns how many items
// the decoding consumed.
std::uint16_t DecodeTableStream(const std::int16_t* items, std::uint16_t itemCount);
