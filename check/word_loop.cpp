// The word loop's forms. The vector forms rest on one fact: a multiply-add of 16-bit words by ones
// (pmaddwd) adds each two neighbouring words into one 32-bit lane exactly, since two words add up to
// at most 65536 in size; lanes then wrap modulo 2^32 as the sum does, so any order of additions gives
// the plain loop's result in every bit.
#include "check/word_loop.h"

#if AUTHEN_WORD_LOOP_SSE2
#include <immintrin.h>

#if AUTHEN_WORD_LOOP_AVX2 && __has_include(<sys/platform/x86.h>)
// The C library's loader has asked the processor already. __builtin_cpu_supports would link the
// compiler's own feature probe, a constructor whose cpuid instructions run at every start, even of
// a run that never sums a full piece; under a hypervisor each of them leaves the guest, and together
// they cost a short run more than all its file calls.
#if defined(__clang__)
// The header's inline functions spell their result type as C does, and clang's C++ has no _Bool.
#define _Bool bool
#endif
#include <sys/platform/x86.h>
#if defined(__clang__)
#undef _Bool
#endif
#define AUTHEN_AVX2_FROM_LOADER 1
#endif

namespace {

// The lanes as GNU vectors: their `+=` lets the compiler keep each running total in its register, where
// with the intrinsic it copies the total at every addition.
using Lanes4 = std::int32_t __attribute__((vector_size(16)));
using Lanes8 = std::int32_t __attribute__((vector_size(32)));

std::uint32_t LaneTotal(__m128i lanes) {
    lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, 0x4E));
    lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, 0xB1));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(lanes));
}

}  // namespace

// Four vectors a pass into two sets of lanes, so that an addition need not wait for the one before;
// the loop is kept rolled, so that it stays in a few registers at every optimisation level.
std::uint32_t AddFullPieceSse2(std::uint32_t sum, const std::int16_t* words) {
    const __m128i ones = _mm_set1_epi16(1);
    const auto* vectors = reinterpret_cast<const __m128i*>(words);
    Lanes4 even = {};
    Lanes4 odd = {};
#pragma GCC unroll 1
    for (std::uint16_t i = 0; i < kFullPieceWords / 8; i += 4) {
        even += reinterpret_cast<Lanes4>(_mm_madd_epi16(_mm_load_si128(vectors + i), ones));
        odd += reinterpret_cast<Lanes4>(_mm_madd_epi16(_mm_load_si128(vectors + i + 1), ones));
        even += reinterpret_cast<Lanes4>(_mm_madd_epi16(_mm_load_si128(vectors + i + 2), ones));
        odd += reinterpret_cast<Lanes4>(_mm_madd_epi16(_mm_load_si128(vectors + i + 3), ones));
    }
    return sum + LaneTotal(reinterpret_cast<__m128i>(even + odd));
}

#if AUTHEN_WORD_LOOP_AVX2
[[gnu::target("avx2")]] std::uint32_t AddFullPieceAvx2(std::uint32_t sum, const std::int16_t* words) {
    const __m256i ones = _mm256_set1_epi16(1);
    const auto* vectors = reinterpret_cast<const __m256i*>(words);
    Lanes8 even = {};
    Lanes8 odd = {};
#pragma GCC unroll 1
    for (std::uint16_t i = 0; i < kFullPieceWords / 16; i += 4) {
        even += reinterpret_cast<Lanes8>(_mm256_madd_epi16(_mm256_loadu_si256(vectors + i), ones));
        odd += reinterpret_cast<Lanes8>(_mm256_madd_epi16(_mm256_loadu_si256(vectors + i + 1), ones));
        even += reinterpret_cast<Lanes8>(_mm256_madd_epi16(_mm256_loadu_si256(vectors + i + 2), ones));
        odd += reinterpret_cast<Lanes8>(_mm256_madd_epi16(_mm256_loadu_si256(vectors + i + 3), ones));
    }
    const auto both = reinterpret_cast<__m256i>(even + odd);
    return sum + LaneTotal(_mm_add_epi32(_mm256_castsi256_si128(both), _mm256_extracti128_si256(both, 1)));
}

#if AUTHEN_AVX2_FROM_LOADER
bool Avx2Usable() {
    // Asked once, at the first full piece: the answer cannot change during a run.
    static signed char usable = -1;
    if (usable < 0) {
        usable = CPU_FEATURE_ACTIVE(AVX2) ? 1 : 0;
    }
    return usable != 0;
}
#else
bool Avx2Usable() { return __builtin_cpu_supports("avx2"); }
#endif
#endif

std::uint32_t AddWords(std::uint32_t sum, const std::int16_t* words, std::uint16_t count) {
    // Every piece but a file's last is full: those take the vector forms.
    if (count == kFullPieceWords) {
#if AUTHEN_WORD_LOOP_AVX2
        if (Avx2Usable()) {
            return AddFullPieceAvx2(sum, words);
        }
#endif
        return AddFullPieceSse2(sum, words);
    }
    return AddWordsPlain(sum, words, count);
}
#endif
