// SumFile and the word sum's module state.
#include "check/word_sum.h"

#include "check/word_loop.h"
#include "dosfile/file_calls.h"
#include "platform/configuration.h"
#include "platform/data_segment.h"

static_assert(kReadRequestCount == 2 * kFullPieceWords, "a full read fills a full piece");
static_assert(!AUTHEN_WORD_LOOP_SSE2 || AUTHEN_READ_BUFFER_ALIGNMENT % 16 == 0,
              "the SSE2 word loop loads ReadBuffer 16 bytes at a time from aligned addresses");

std::int32_t WordSum;
AUTHEN_MODULE_DATA alignas(AUTHEN_READ_BUFFER_ALIGNMENT) std::int16_t ReadBuffer[kReadBufferWords];

void SumFile(const std::int16_t& handle) {
    std::int16_t requestCount = 0;
    std::int16_t bytesRead = 0;
    do {
        requestCount = kReadRequestCount;
        bytesRead = DosReadFile(handle, requestCount, ReadBuffer);
        // DOS never returns more than it was asked for; a count outside that range must not take
        // the sum past the buffer.
        if (bytesRead < 0 || bytesRead > requestCount) {
            bytesRead = requestCount;
        }
        SumPiece(bytesRead);
    } while (bytesRead >= kReadRequestCount);
}

void SumPiece(std::int16_t bytesRead) {
    // Unsigned arithmetic gives the modulo 2^32 wrap without undefined behaviour.
    const auto words = static_cast<std::uint16_t>(LastWordIndex(bytesRead) + 1);
    WordSum = static_cast<std::int32_t>(AddWords(static_cast<std::uint32_t>(WordSum), ReadBuffer, words));
}
