// The escaped and the quoted forms of a name, byte by byte.
#include "wordsum/name_forms.h"

namespace {

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

void AppendByte(AppendBytes append, char byte) { append(&byte, 1); }

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The value of a hexadecimal digit of either case, or -1.
int HexValue(char digit) {
    const char upper = digit >= 'a' ? static_cast<char>(digit - ('a' - 'A')) : digit;
    for (int value = 0; value < 16; ++value) {
        if (kHexDigits[value] == upper) {
            return value;
        }
    }
    return -1;
}

// Whether `byte` is one of the characters of `set`: sets as strings keep WORDSUM.EXE small.
bool IsOneOf(unsigned char byte, const char* set) {
    for (; *set != '\0'; ++set) {
        if (static_cast<unsigned char>(*set) == byte) {
            return true;
        }
    }
    return false;
}

// The control bytes that the shell's $'...' writes as a letter, and their letters.
constexpr char kLetterEscaped[] = "\a\b\f\n\r\t\v";
constexpr char kEscapeLetters[] = "abfnrtv";

// Whether `byte` at `index` of a name of `length` bytes makes the shell need quotes, as coreutils
// judges it for a file name in a diagnostic (where ':' counts too).
bool NeedsQuoting(unsigned char byte, std::uint16_t index, std::uint16_t length) {
    return IsControl(byte) || IsOneOf(byte, " !\"$&'()*;<=>?[\\^`|:") ||
           (index == 0 && IsOneOf(byte, "#~")) || (length == 1 && IsOneOf(byte, "{}"));
}

// Letters, digits, blanks, apostrophes and the punctuation that is safe in any quoting: a name of
// these and an apostrophe reads best in double quotes.
bool FitsDoubleQuotes(unsigned char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           IsOneOf(byte, " '%+,-./]_");
}

}  // namespace

bool NameNeedsEscapes(const char* name, std::uint16_t length) {
    for (std::uint16_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (IsControl(byte) || byte == '\\') {
            return true;
        }
    }
    return false;
}

void AppendEscapedName(AppendBytes append, const char* name, std::uint16_t length) {
    for (std::uint16_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte == '\\') {
            append("\\\\", 2);
        } else if (byte == '\n') {
            append("\\n", 2);
        } else if (byte == '\r') {
            append("\\r", 2);
        } else if (IsControl(byte)) {
            const char escape[] = {'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
            append(escape, sizeof escape);
        } else {
            append(name + i, 1);
        }
    }
}

void AppendQuotedName(AppendBytes append, const char* name, std::uint16_t length) {
    bool quoting = length == 0;
    bool apostrophe = false;
    bool doubleQuotesFit = true;
    for (std::uint16_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        quoting = quoting || NeedsQuoting(byte, i, length);
        apostrophe = apostrophe || byte == '\'';
        doubleQuotesFit = doubleQuotesFit && FitsDoubleQuotes(byte);
    }
    if (!quoting) {
        append(name, length);
        return;
    }
    if (apostrophe && doubleQuotesFit) {
        AppendByte(append, '"');
        append(name, length);
        AppendByte(append, '"');
        return;
    }
    // Inside single quotes every byte stands for itself; a control byte leaves them for $'...', which
    // stays open over a run of control bytes.
    AppendByte(append, '\'');
    bool inEscapes = false;
    for (std::uint16_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (IsControl(byte)) {
            if (!inEscapes) {
                append("'$'", 3);
                inEscapes = true;
            }
            const char* letter = kLetterEscaped;
            while (*letter != '\0' && static_cast<unsigned char>(*letter) != byte) {
                ++letter;
            }
            if (*letter != '\0') {
                const char escape[] = {'\\', kEscapeLetters[letter - kLetterEscaped]};
                append(escape, sizeof escape);
            } else {
                const char escape[] = {'\\', static_cast<char>('0' + (byte >> 6)),
                                       static_cast<char>('0' + ((byte >> 3) & 7)),
                                       static_cast<char>('0' + (byte & 7))};
                append(escape, sizeof escape);
            }
            continue;
        }
        if (byte == '\'') {
            // Leaves either kind of quotes, the single quote escaped, and opens single quotes again.
            append("'\\''", 4);
        } else {
            if (inEscapes) {
                append("''", 2);
            }
            append(name + i, 1);
        }
        inEscapes = false;
    }
    AppendByte(append, '\'');
}

bool UndoEscapes(char* begin, char*& end) {
    char* to = begin;
    for (const char* from = begin; from < end; ++from) {
        if (*from != '\\') {
            *to++ = *from;
            continue;
        }
        if (end - from < 2) {
            return false;
        }
        ++from;
        switch (*from) {
        case '\\': *to++ = '\\'; break;
        case 'n': *to++ = '\n'; break;
        case 'r': *to++ = '\r'; break;
        case 'x': {
            const int high = end - from > 2 ? HexValue(from[1]) : -1;
            const int low = high >= 0 ? HexValue(from[2]) : -1;
            if (low < 0) {
                return false;
            }
            *to++ = static_cast<char>(high << 4 | low);
            from += 2;
            break;
        }
        default: return false;
        }
    }
    end = to;
    return true;
}
