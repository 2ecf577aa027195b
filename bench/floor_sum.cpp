// floor_sum FILE: what the word sum must do at the least, and no more: pread 256 KiB at a time, copy
// each 1 KiB piece into a buffer of its own, add the piece's 512 signed 16-bit words with the widest
// vector add the processor has, and print the total. No last-word or stale-byte rules: the file is
// taken as whole pieces, which the benchmark's files are.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__) && defined(__linux__)
#include <immintrin.h>
#endif

namespace {

constexpr std::size_t kBlockBytes = 256 * 1024;
constexpr std::size_t kPieceBytes = 1024;
alignas(4096) unsigned char block[kBlockBytes];
alignas(64) std::int16_t piece[kPieceBytes / 2];

#if defined(__x86_64__) && defined(__linux__)
// Each multiply-add by ones adds two neighbouring words into one 32-bit lane, exactly.
[[gnu::target("avx2")]] std::uint32_t PieceSum() {
    const __m256i ones = _mm256_set1_epi16(1);
    __m256i total = _mm256_setzero_si256();
    for (std::size_t i = 0; i < kPieceBytes / 2; i += 16) {
        const __m256i words = _mm256_load_si256(reinterpret_cast<const __m256i*>(piece + i));
        total = _mm256_add_epi32(total, _mm256_madd_epi16(words, ones));
    }
    const __m128i half = _mm_add_epi32(_mm256_castsi256_si128(total), _mm256_extracti128_si256(total, 1));
    const __m128i quarter = _mm_add_epi32(half, _mm_shuffle_epi32(half, 0x4E));
    return static_cast<std::uint32_t>(
        _mm_cvtsi128_si32(_mm_add_epi32(quarter, _mm_shuffle_epi32(quarter, 0xB1))));
}

[[gnu::target("default")]] std::uint32_t PieceSum() {
    const __m128i ones = _mm_set1_epi16(1);
    __m128i total = _mm_setzero_si128();
    for (std::size_t i = 0; i < kPieceBytes / 2; i += 8) {
        const __m128i words = _mm_load_si128(reinterpret_cast<const __m128i*>(piece + i));
        total = _mm_add_epi32(total, _mm_madd_epi16(words, ones));
    }
    const __m128i half = _mm_add_epi32(total, _mm_shuffle_epi32(total, 0x4E));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_add_epi32(half, _mm_shuffle_epi32(half, 0xB1))));
}
#else
std::uint32_t PieceSum() {
    std::uint32_t total = 0;
    for (std::int16_t word : piece) {
        total += static_cast<std::uint32_t>(static_cast<std::int32_t>(word));
    }
    return total;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    const int fd = argc == 2 ? ::open(argv[1], O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) {
        std::fprintf(stderr, "usage: floor_sum FILE (a file that can be read)\n");
        return 1;
    }
    std::uint32_t sum = 0;
    off_t position = 0;
    ssize_t got;
    while ((got = ::pread(fd, block, kBlockBytes, position)) > 0) {
        position += got;
        for (std::size_t at = 0; at + kPieceBytes <= static_cast<std::size_t>(got); at += kPieceBytes) {
            std::memcpy(piece, block + at, kPieceBytes);
            sum += PieceSum();
        }
    }
    std::printf("%ld\n", static_cast<long>(static_cast<std::int32_t>(sum)));
    return got < 0 ? 1 : 0;
}
