// FormatTakesIntegersOnly: one pass over the parameter string, as the terminfo formatter reads it.
#include "platform/host/terminfo_format.h"

#include <cstring>

namespace {

constexpr int kMostWidthDigits = 2;
constexpr int kMostConstantDigits = 9;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Skips at most `most` digits; false when more follow.
bool SkipDigits(const char*& text, int most) {
    for (int count = 0; IsDigit(*text); ++count, ++text) {
        if (count == most) {
            return false;
        }
    }
    return true;
}

// After the `%`: `[:]flags width.precision` and one of the integer conversions, which printf takes
// as it is.
bool PrintfConversion(const char*& text) {
    if (*text == ':') {
        ++text;
    }
    while (*text != '\0' && std::strchr("-+# ", *text) != nullptr) {
        ++text;
    }
    if (!SkipDigits(text, kMostWidthDigits)) {
        return false;
    }
    if (*text == '.') {
        ++text;
        if (!SkipDigits(text, kMostWidthDigits)) {
            return false;
        }
    }
    return *text != '\0' && std::strchr("doxX", *text++) != nullptr;
}

// One `%` item, `text` just after the `%`; leaves `text` after the item.
bool Item(const char*& text) {
    const char kind = *text;
    if (kind == '\0') {
        return false;
    }
    // The stack's operators and the conditional, which take no operand of their own.
    if (std::strchr("%c+-*/m&|^=<>AO!~i?te;", kind) != nullptr) {
        ++text;
        return true;
    }
    switch (kind) {
    case 'p':
        if (text[1] < '1' || text[1] > '9') {
            return false;
        }
        text += 2;
        return true;
    case 'P':
    case 'g':
        if (!IsLetter(text[1])) {
            return false;
        }
        text += 2;
        return true;
    case '\'':
        if (text[1] == '\0' || text[2] != '\'') {
            return false;
        }
        text += 3;
        return true;
    case '{':
        ++text;
        if (!IsDigit(*text) || !SkipDigits(text, kMostConstantDigits) || *text != '}') {
            return false;
        }
        ++text;
        return true;
    default: return PrintfConversion(text);
    }
}

}  // namespace

bool FormatTakesIntegersOnly(const char* format) {
    const char* text = format;
    while (*text != '\0') {
        if (*text++ != '%') {
            continue;
        }
        if (!Item(text)) {
            return false;
        }
    }
    return true;
}
