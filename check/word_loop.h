// The word loop: the forms that add signed 16-bit words into a 32-bit sum, modulo 2^32. AddWords
// takes the fastest form the build and the processor have; the others are here for the tests, which
// hold each form against the plain one.
#pragma once

#include <cstdint>

#include "platform/configuration.h"

// The words of a full piece (1024 bytes).
inline constexpr std::uint16_t kFullPieceWords = 512;

inline std::uint32_t Widened(std::int16_t word) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(word));
}

// The plain form, on every target: `sum` plus the `count` words from `words` on, each extended by its
// sign. Every piece but a file's last is full, and a full piece takes a pointer loop of four words a
// pass: the pointer step and the end test are paid once for four additions, which matters on the DOS
// target, where this loop is the check's time.
inline std::uint32_t AddWordsPlain(std::uint32_t sum, const std::int16_t* words, std::uint16_t count) {
    if (count == kFullPieceWords) {
        for (const std::int16_t* const end = words + kFullPieceWords; words != end; words += 4) {
            sum += Widened(words[0]);
            sum += Widened(words[1]);
            sum += Widened(words[2]);
            sum += Widened(words[3]);
        }
        return sum;
    }
    for (const std::int16_t* const end = words + count; words != end; ++words) {
        sum += Widened(*words);
    }
    return sum;
}

#if AUTHEN_WORD_LOOP_SSE2
// The kFullPieceWords words at `words`, which must be aligned to 16 bytes, by SSE2 multiply-adds.
std::uint32_t AddFullPieceSse2(std::uint32_t sum, const std::int16_t* words);
#endif

#if AUTHEN_WORD_LOOP_AVX2
// The same with AVX2, `words` at any alignment; only where Avx2Usable().
std::uint32_t AddFullPieceAvx2(std::uint32_t sum, const std::int16_t* words);

// Whether the processor, and the OS, give AVX2.
bool Avx2Usable();
#endif

// `sum` plus the `count` words from `words` on, by the fastest form there is for them: a full piece
// by a vector form where the build has one. `words` lies at AUTHEN_READ_BUFFER_ALIGNMENT, as
// ReadBuffer does.
#if AUTHEN_WORD_LOOP_SSE2
std::uint32_t AddWords(std::uint32_t sum, const std::int16_t* words, std::uint16_t count);
#else
inline std::uint32_t AddWords(std::uint32_t sum, const std::int16_t* words, std::uint16_t count) {
    return AddWordsPlain(sum, words, count);
}
#endif
