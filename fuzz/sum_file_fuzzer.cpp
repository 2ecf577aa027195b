// SumFile over arbitrary files summed one after another in one run, held against a plain byte model
// of the word sum: after each file the same WordSum and the same ReadBuffer, byte for byte. The files
// come through an in-memory DOS handler that answers each 3Fh as DOS does (the bytes read go to the
// buffer's start, nothing else is written), or, when the input asks, with reads shorter than DOS
// would give, which must end the file's summing there.
//
// Input: one byte of flags (bit 0: short reads), then per file: two bytes of size (low first,
// modulo 5000), one byte of pattern length, the pattern (the file repeats it; no pattern: zeros);
// with short reads, then one byte per read choosing its length.
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "check/word_sum.h"
#include "fuzz/program_end_stub.h"
#include "platform/host/data_segment.h"
#include "platform/host/interrupt.h"
#include "tests/memory_file.h"

namespace {

constexpr std::size_t kMaxFiles = 8;
constexpr std::size_t kMaxFileSize = 5000;
constexpr std::uint16_t kHandle = 5;
constexpr std::size_t kBufferBytes = sizeof ReadBuffer;

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool Byte(std::uint8_t& byte) {
        if (at >= size) return false;
        byte = data[at++];
        return true;
    }
};

struct ServedFile : MemoryFile {
    bool shortReads = false;
    std::vector<std::uint16_t> readLengths;  // what each read returned, for the model
};

Input* input = nullptr;
ServedFile* served = nullptr;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// INT 21h 3Fh on kHandle from `served`.
void ServeRead(std::uint8_t number, const DosRegisters& in, DosRegisters& out) {
    const auto ax = static_cast<std::uint16_t>(in.ax);
    if (number != 0x21 || ax >> 8 != 0x3F || in.bx != kHandle || in.cx != kReadRequestCount) {
        Fail("SumFile made a call other than a read of 1024 bytes");
    }
    std::size_t limit = kReadRequestCount;
    std::uint8_t choice = 0;
    if (served->shortReads && input->Byte(choice)) {
        limit = limit < choice * 5u ? limit : choice * 5u;  // 0 to 1275, so short and full both occur
    }
    if (served->ServeRead(in, out, limit) != reinterpret_cast<unsigned char*>(ReadBuffer)) {
        Fail("the read is not into ReadBuffer");
    }
    served->readLengths.push_back(static_cast<std::uint16_t>(out.ax));
}

// n / 2 - 1 in floating point, rounded to nearest with ties to even.
int ModelLastWord(int n) {
    std::fesetround(FE_TONEAREST);
    return static_cast<int>(std::nearbyint(n / 2.0 - 1.0));
}

// The model: one 2050-byte buffer for the whole run, each read's bytes at its start, words 0 to the
// last word index added as signed 16-bit values, modulo 2^32.
struct Model {
    std::uint8_t buffer[kBufferBytes] = {};
    std::int32_t Sum(const ServedFile& file) {
        std::uint32_t sum = 0;
        std::size_t position = 0;
        for (const std::uint16_t n : file.readLengths) {
            if (n > 0) std::memcpy(buffer, file.bytes.data() + position, n);
            position += n;
            for (int w = 0; w <= ModelLastWord(n); ++w) {
                const auto word = static_cast<std::int16_t>(buffer[2 * w] | buffer[2 * w + 1] << 8);
                sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(word));
            }
        }
        return static_cast<std::int32_t>(sum);
    }
};

bool ReadFile(Input& in, ServedFile& file) {
    std::uint8_t low = 0;
    std::uint8_t high = 0;
    std::uint8_t patternLength = 0;
    if (!in.Byte(low) || !in.Byte(high) || !in.Byte(patternLength)) return false;
    std::vector<std::uint8_t> pattern;
    for (std::uint8_t i = 0; i < patternLength; ++i) {
        std::uint8_t byte = 0;
        if (!in.Byte(byte)) break;
        pattern.push_back(byte);
    }
    file.bytes.assign((low | high << 8) % kMaxFileSize, 0);
    for (std::size_t i = 0; !pattern.empty() && i < file.bytes.size(); ++i) {
        file.bytes[i] = pattern[i % pattern.size()];
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in{data, size};
    input = &in;
    std::uint8_t flags = 0;
    if (!in.Byte(flags)) return -1;
    const InterruptHandler previous = SetInterruptHandler(ServeRead);
    std::memset(ReadBuffer, 0, sizeof ReadBuffer);
    Model model;
    for (std::size_t f = 0; f < kMaxFiles; ++f) {
        ServedFile file;
        file.shortReads = (flags & 1) != 0;
        if (!ReadFile(in, file)) break;
        served = &file;
        WordSum = 0;
        const std::int16_t handle = kHandle;
        auto sum = [&handle] { SumFile(handle); };
        if (RunToEnd(sum).ended) Fail("SumFile ended the program");
        const std::size_t last = file.readLengths.back();
        if (last >= 1024 && file.position < file.bytes.size()) Fail("SumFile stopped after a full piece");
        if (WordSum != model.Sum(file)) Fail("WordSum differs from the model");
        if (std::memcmp(ReadBuffer, model.buffer, kBufferBytes) != 0)
            Fail("ReadBuffer differs from the model");
    }
    WordSum = 0;
    SetInterruptHandler(previous);
    return 0;
}
