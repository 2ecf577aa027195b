// Support files at the edges of what DOS's file calls can reach: past 2 GiB, and at the end of DOS's
// 32-bit file pointer.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "platform/data_segment.h"
#include "platform/host/interrupt.h"
#include "tests/host_call.h"
#include "tests/program_run.h"

namespace {

// A sparse file: zeros but for the bytes given, at their offsets.
using SparseBytes = std::map<std::uint64_t, std::uint8_t>;

void WriteSparseFile(const std::string& path, const SparseBytes& bytes, std::uint64_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    for (const auto& [offset, byte] : bytes) {
        ASSERT_EQ(pwrite(fd, &byte, 1, static_cast<off_t>(offset)), 1);
    }
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
    close(fd);
}

std::uint8_t ByteAt(const SparseBytes& bytes, std::uint64_t offset) {
    const auto found = bytes.find(offset);
    return found == bytes.end() ? 0 : found->second;
}

std::uint32_t SignedWord(std::uint8_t low, std::uint8_t high) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(low | high << 8)));
}

// The word sum of a file checked first in a run, from its non-zero bytes alone: every word of the
// full pieces, then the words of the last piece up to its last word index, whose bytes past the
// piece's end are still those of the piece before.
std::int32_t ModelSum(const SparseBytes& bytes, std::uint64_t size) {
    const std::uint64_t fullBytes = size / 1024 * 1024;
    std::uint32_t sum = 0;
    std::uint64_t lastWordSeen = UINT64_MAX;
    for (const auto& [offset, byte] : bytes) {
        const std::uint64_t word = offset / 2;
        if (offset < fullBytes && word != lastWordSeen) {
            sum += SignedWord(ByteAt(bytes, 2 * word), ByteAt(bytes, 2 * word + 1));
            lastWordSeen = word;
        }
    }
    const int n = static_cast<int>(size - fullBytes);
    const int lastWord = n % 2 == 0 ? n / 2 - 1 : n / 4 * 2;
    auto bufferByte = [&](int i) -> std::uint8_t {
        if (i < n) return ByteAt(bytes, fullBytes + i);
        return fullBytes == 0 ? 0 : ByteAt(bytes, fullBytes - 1024 + i);
    };
    for (int w = 0; w <= lastWord; ++w) sum += SignedWord(bufferByte(2 * w), bufferByte(2 * w + 1));
    return static_cast<std::int32_t>(sum);
}

std::string WordsumOf(const std::string& path) {
    std::FILE* out = popen((std::string(AUTHEN_WORDSUM) + " '" + path + "'").c_str(), "r");
    char line[256] = {};
    const bool read = out != nullptr && std::fgets(line, sizeof line, out) != nullptr;
    if (out != nullptr) pclose(out);
    return read ? std::string(line, std::strcspn(line, " ")) : std::string();
}

TEST(LargeSupportFile, PastTwoGibibytesSumsToTheWrappedValueOfTheModel) {
    TempFolder folder;
    // 131080 bytes of FF 7F wrap the sum on their own; marks at the 2 GiB boundary; a last piece of
    // 4m + 1 bytes, whose final word takes its high byte from the piece before.
    constexpr std::uint64_t kTwoGibibytes = 1ull << 31;
    constexpr std::uint64_t kSize = kTwoGibibytes + 1029;
    SparseBytes bytes;
    for (std::uint64_t i = 0; i < 131080; ++i) bytes[i] = i % 2 == 0 ? 0xFF : 0x7F;
    bytes[kTwoGibibytes - 2] = 0x34;
    bytes[kTwoGibibytes - 1] = 0x92;
    bytes[kTwoGibibytes] = 0x81;
    bytes[kTwoGibibytes + 5] = 0xC7;  // byte 5 of the piece before the last
    for (std::uint64_t i = 1; i <= 5; ++i) bytes[kSize - i] = static_cast<std::uint8_t>(0xA0 + i);
    const std::string path = folder / "BIG.DAT";
    WriteSparseFile(path, bytes, kSize);
    EXPECT_EQ(WordsumOf(path), std::to_string(ModelSum(bytes, kSize)));
}

AUTHEN_MODULE_DATA char dosName[64];
AUTHEN_MODULE_DATA unsigned char dosBuffer[1024];

// DOS's file pointer has 32 bits, and a FAT file ends by 4 GiB - 1. A host file past that must not
// wrap the pointer back to its start, which would read it again forever.
TEST(LargeSupportFile, ReadsEndWhereTheThirtyTwoBitFilePointerEnds) {
    TempFolder folder;
    constexpr std::uint64_t kFourGibibytes = 1ull << 32;
    const std::string path = folder / "HUGE.DAT";
    WriteSparseFile(path, {{0, 0x11}, {kFourGibibytes - 2, 0x22}, {kFourGibibytes - 1, 0x33}},
                    kFourGibibytes + 4096);
    std::strcpy(dosName, path.c_str());
    const DosRegisters opened = HostCallWith(dosName, 0x3D00);
    ASSERT_FALSE(CarrySet(opened));
    const auto handle = static_cast<std::uint16_t>(opened.ax);
    ASSERT_FALSE(CarrySet(HostCall(0x4200, handle, 0xFFFF, 0xFC00)));
    const DosRegisters last = HostCallWith(dosBuffer, 0x3F00, handle, 1024);
    ASSERT_FALSE(CarrySet(last));
    EXPECT_EQ(last.ax, 1023);
    EXPECT_EQ(dosBuffer[1022], 0x22);
    const DosRegisters after = HostCallWith(dosBuffer, 0x3F00, handle, 1024);
    EXPECT_FALSE(CarrySet(after));
    EXPECT_EQ(after.ax, 0) << "the pointer wrapped to the start of the file";
    EXPECT_FALSE(CarrySet(HostCall(0x3E00, handle, 0, 0)));
}

}  // namespace
