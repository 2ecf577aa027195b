// DecodeTables: the tables from the item stream, names by the dot-counter rule, lines ended by 0.
#include "check/check_tables.h"

#include "platform/data_segment.h"
#include "platform/fatal_error.h"

std::int16_t CheckedFileCount;
std::int32_t ExpectedSums[kMaxCheckedFiles + 1];
// The names go to DOS as DS:DX.
AUTHEN_MODULE_DATA CheckedFileName CheckedFiles[kMaxCheckedFiles + 1];
NoticeLine NoticeLines[kNoticeLineCount + 1];

namespace {

const std::int16_t* streamItems;
std::uint16_t streamItemCount;
std::uint16_t readPosition;

std::int16_t NextItem() {
    if (readPosition >= streamItemCount) {
        FatalError(FatalMessage::OutOfData);
    }
    return streamItems[readPosition++];
}

std::int32_t NextItem32() {
    const auto low = static_cast<std::uint16_t>(NextItem());
    const auto high = static_cast<std::uint16_t>(NextItem());
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(high) << 16 | low);
}

char CharacterOf(std::int16_t code) {
    if (code < 0 || code > 255) {
        FatalError(FatalMessage::IllegalFunctionCall);
    }
    return static_cast<char>(code);
}

template <std::uint16_t Capacity>
void AppendOrFail(ByteString<Capacity>& text, char c) {
    if (!text.Append(c)) {
        FatalError(FatalMessage::OutOfStringSpace);
    }
}

}  // namespace

std::uint16_t DecodeTableStream(const std::int16_t* items, std::uint16_t itemCount) {
    streamItems = items;
    streamItemCount = itemCount;
    readPosition = 0;

    CheckedFileCount = kMaxCheckedFiles;
    for (std::int16_t i = 1; i <= CheckedFileCount; ++i) {
        CheckedFiles[i].length = 0;
        ExpectedSums[i] = NextItem32();
    }
    // The order of the steps makes the rule exact: the character that brings the count to 4 ends the
    // name, and a '.' that does not end it restarts the count.
    for (std::int16_t j = 1; j <= CheckedFileCount; ++j) {
        std::int16_t dotCounter = 0;
        for (;;) {
            const std::int16_t code = NextItem();
            AppendOrFail(CheckedFiles[j], CharacterOf(code));
            if (dotCounter > 0) {
                ++dotCounter;
            }
            if (dotCounter == 4) {
                break;
            }
            if (code == '.') {
                dotCounter = 1;
            }
        }
    }
    for (std::int16_t k = 1; k <= kNoticeLineCount; ++k) {
        NoticeLines[k].length = 0;
        for (;;) {
            const std::int16_t code = NextItem();
            if (code == 0) {
                break;
            }
            AppendOrFail(NoticeLines[k], CharacterOf(code));
        }
    }
    return readPosition;
}
