// DecodeTableStream over arbitrary item streams (two input bytes per item, low byte first), held
// against a plain decoder of the same rules: the same tables and the same number of items consumed,
// or the same fatal message at the same item; and wordsum's check of whether a stream decodes agrees
// with how the decoding ended. The stream lies in a buffer of exactly its size, so a
// read past its last item is caught.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "check/check_tables.h"
#include "fuzz/program_end_stub.h"
#include "wordsum/decodable_stream.h"

namespace {

struct ModelTables {
    bool fatal = false;
    FatalMessage message{};
    std::size_t consumed = 0;
    std::int32_t sums[kMaxCheckedFiles + 1] = {};
    std::string names[kMaxCheckedFiles + 1];
    std::string lines[kNoticeLineCount + 1];
};

// The rules as written: five sums of two items, names ended by the third character after a '.'
// (a '.' before that restarts the count), lines ended by 0. Past the end: "Out of DATA"; a code
// outside 0-255: "Illegal function call"; an entry longer than the program holds: "Out of string space".
ModelTables ModelDecode(const std::vector<std::int16_t>& items) {
    ModelTables model;
    auto fail = [&model](FatalMessage message) {
        model.fatal = true;
        model.message = message;
    };
    auto next = [&](std::int16_t& item) {
        if (model.consumed >= items.size()) {
            fail(FatalMessage::OutOfData);
            return false;
        }
        item = items[model.consumed++];
        return true;
    };
    auto append = [&](std::string& text, std::size_t capacity, std::int16_t code) {
        if (code < 0 || code > 255) {
            fail(FatalMessage::IllegalFunctionCall);
            return false;
        }
        if (text.size() >= capacity) {
            fail(FatalMessage::OutOfStringSpace);
            return false;
        }
        text.push_back(static_cast<char>(code));
        return true;
    };
    for (int i = 1; i <= kMaxCheckedFiles; ++i) {
        std::int16_t low = 0;
        std::int16_t high = 0;
        if (!next(low) || !next(high)) return model;
        const auto bits = static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16 |
                          static_cast<std::uint16_t>(low);
        model.sums[i] = static_cast<std::int32_t>(bits);
    }
    for (int j = 1; j <= kMaxCheckedFiles; ++j) {
        int afterDot = 0;  // characters since the last '.', 0 before the first
        for (;;) {
            std::int16_t code = 0;
            if (!next(code) || !append(model.names[j], kCheckedFileNameCapacity, code)) return model;
            if (afterDot > 0 && ++afterDot == 4) break;
            if (code == '.') afterDot = 1;
        }
    }
    for (int k = 1; k <= kNoticeLineCount; ++k) {
        for (;;) {
            std::int16_t code = 0;
            if (!next(code)) return model;
            if (code == 0) break;
            if (!append(model.lines[k], kNoticeLineCapacity, code)) return model;
        }
    }
    return model;
}

template <std::uint16_t Capacity>
std::string Text(const ByteString<Capacity>& text) {
    return std::string(text.bytes, text.length);
}

Ending Decode(const std::vector<std::int16_t>& items, std::uint16_t& consumed) {
    auto decode = [&items, &consumed] {
        consumed = DecodeTableStream(items.data(), static_cast<std::uint16_t>(items.size()));
    };
    return RunToEnd(decode);
}

// The item a fatal end came at, seen from outside: the decoder reads its items in order, so the
// stream cut right behind that item ends the same way, and the stream cut before it runs out of items
// first. An end at "Out of DATA" comes past the last item by its nature.
bool EndsAtTheModelsItem(const std::vector<std::int16_t>& items, const ModelTables& model) {
    if (model.message == FatalMessage::OutOfData) {
        return true;
    }
    std::uint16_t consumed = 0;
    std::vector<std::int16_t> cut(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(model.consumed));
    const Ending behind = Decode(cut, consumed);
    cut.pop_back();
    const Ending before = Decode(cut, consumed);
    return behind.ended && behind.message == model.message && before.ended &&
           before.message == FatalMessage::OutOfData;
}

[[noreturn]] void Mismatch(const char* what) {
    std::fprintf(stderr, "DecodeTableStream differs from the model: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size / 2 > 0xFFFF) return -1;
    std::vector<std::int16_t> items(size / 2);
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i] = static_cast<std::int16_t>(data[2 * i] | data[2 * i + 1] << 8);
    }
    const ModelTables model = ModelDecode(items);

    std::uint16_t consumed = 0;
    const Ending ending = Decode(items, consumed);
    if (ending.ended != model.fatal || (ending.ended && (!ending.fatal || ending.message != model.message))) {
        Mismatch("how the decoding ended");
    }
    if (StreamDecodes(items.data(), static_cast<std::uint16_t>(items.size())) == ending.ended) {
        Mismatch("whether StreamDecodes says the stream decodes");
    }
    if (model.fatal) {
        if (!EndsAtTheModelsItem(items, model)) Mismatch("the item the decoding ended at");
        return 0;
    }
    if (consumed != model.consumed) Mismatch("items consumed");
    if (CheckedFileCount != kMaxCheckedFiles) Mismatch("CheckedFileCount");
    for (int j = 1; j <= kMaxCheckedFiles; ++j) {
        if (ExpectedSums[j] != model.sums[j]) Mismatch("a sum");
        if (Text(CheckedFiles[j]) != model.names[j]) Mismatch("a name");
    }
    for (int k = 1; k <= kNoticeLineCount; ++k) {
        if (Text(NoticeLines[k]) != model.lines[k]) Mismatch("a notice line");
    }
    return 0;
}
