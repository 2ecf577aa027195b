// SumFile and the word sum's module state.
#include "check/word_sum.h"

#include "dosfile/file_calls.h"
#include "platform/configuration.h"
#include "platform/data_segment.h"

std::int32_t WordSum;
AUTHEN_MODULE_DATA std::int16_t ReadBuffer[kReadBufferWords];

namespace {

// The most words a piece can add: those of a full read.
constexpr std::int16_t kPieceWords = kReadRequestCount / 2;

// Unsigned arithmetic gives the modulo 2^32 wrap without undefined behaviour. Every piece but a
// file's last is full, and a loop of fixed length is one that compilers turn into vector code at
// every optimisation level, not only at their most aggressive: so full pieces get a loop of their own.
AUTHEN_HOT_LOOP_CLONES
std::uint32_t AddPieceWords(std::uint32_t sum, std::int16_t lastWord) {
    if (lastWord == kPieceWords - 1) {
        for (std::int16_t w = 0; w < kPieceWords; ++w) {
            sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(ReadBuffer[w]));
        }
        return sum;
    }
    for (std::int16_t w = 0; w <= lastWord; ++w) {
        sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(ReadBuffer[w]));
    }
    return sum;
}

}  // namespace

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
    const std::int16_t lastWord = LastWordIndex(bytesRead);
    WordSum = static_cast<std::int32_t>(AddPieceWords(static_cast<std::uint32_t>(WordSum), lastWord));
}
