// FormatTerminfoString: the terminfo stack machine with checked arithmetic, one pass over the string
// as ncurses' tparm makes it.
#include "platform/host/terminfo_format.h"

#include <cstdio>
#include <limits>

namespace {

// The library's stack holds 20 values, of which termcap's form fills up to the nine parameters first.
constexpr std::size_t kLibraryStackValues = 20;
constexpr std::size_t kStackValues = kLibraryStackValues - kTerminfoParameters;
constexpr int kVariables = 26;  // a-z, and A-Z
constexpr int kMostFieldDigits = 2;
// '%', the flags, two fields of kMostFieldDigits, '.', the conversion and the NUL, with room to spare.
constexpr std::size_t kPrintfFormatSize = 16;
// The longest number printf gives for a field of at most 99 characters.
constexpr std::size_t kNumberTextSize = 128;
// What the library puts out for %c of 0, so that no NUL ends the string early.
constexpr char kNulCharacter = '\200';

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// What the library's first pass over the string finds, before it formats: a `%s` or `%l` anywhere,
// the taken part or not, makes it fetch a parameter as a pointer; a string that names no parameter
// is formatted in termcap's way, over the parameters put on the stack first.
struct Survey {
    bool strings = false;
    bool parameters = false;
};

Survey SurveyItems(const char* text) {
    Survey survey;
    while (*text != '\0') {
        if (*text++ != '%') {
            continue;
        }
        // The fields, as the library's parser reads them.
        for (bool minus = false;; ++text) {
            const char c = *text;
            if (c == ':') {
                minus = true;
            } else if (!(c == '.' || c == '#' || c == ' ' || IsDigit(c) || (c == '-' && minus))) {
                break;
            }
        }
        switch (*text) {
        case 's':
        case 'l': survey.strings = true; break;
        case 'p':
            if (text[1] >= '1' && text[1] <= '9') {
                survey.parameters = true;
            }
            [[fallthrough]];
        case 'P':
        case 'g':
            if (text[1] != '\0') {
                ++text;
            }
            break;
        case '\'':
            for (int skipped = 0; skipped < 2 && text[1] != '\0'; ++skipped) {
                ++text;
            }
            break;
        case '{':
            // The library steps over the digits and the character after them, the brace as a rule.
            while (IsDigit(text[1])) {
                ++text;
            }
            if (text[1] != '\0') {
                ++text;
            }
            break;
        default: break;
        }
        if (*text != '\0') {
            ++text;
        }
    }
    return survey;
}

class Formatter {
public:
    Formatter(const std::int32_t (&parameters)[kTerminfoParameters], char* output, std::size_t capacity,
              bool termcapForm)
        : termcapForm_(termcapForm), output_(output), capacity_(capacity) {
        for (std::size_t i = 0; i < kTerminfoParameters; ++i) {
            parameters_[i] = parameters[i];
        }
    }

    bool Run(const char* text) {
        while (*text != '\0') {
            if (*text != '%') {
                if (!Put(*text++)) {
                    return false;
                }
                continue;
            }
            ++text;
            if (!Item(text)) {
                return false;
            }
        }
        return true;
    }

    std::size_t Length() const { return length_; }

private:
    bool Put(char c) {
        if (length_ == capacity_) {
            return false;
        }
        output_[length_++] = c;
        return true;
    }

    bool Push(std::int64_t value) {
        if (depth_ == kStackValues || value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max()) {
            return false;
        }
        stack_[depth_++] = static_cast<std::int32_t>(value);
        return true;
    }

    bool Pop(std::int32_t& value) {
        if (depth_ == 0) {
            return false;
        }
        value = stack_[--depth_];
        return true;
    }

    // Pops y, then x, as the library's binary operators do.
    bool PopTwo(std::int64_t& x, std::int64_t& y) {
        std::int32_t first = 0;
        std::int32_t second = 0;
        if (!Pop(second) || !Pop(first)) {
            return false;
        }
        x = first;
        y = second;
        return true;
    }

    // `%:-5.2x`: the fields printf takes, in its order; `text` just after the `%`, left on the
    // conversion. False past seven flags, more than `format` holds.
    bool Fields(const char*& text, char (&format)[kPrintfFormatSize], bool& any) {
        const char* start = text;
        std::size_t used = 0;
        format[used++] = '%';
        const bool colon = *text == ':';
        if (colon) {
            ++text;
        }
        while (*text == '#' || *text == ' ' || (colon && *text == '-')) {
            format[used++] = *text++;
            if (used > kPrintfFormatSize - 8) {
                return false;
            }
        }
        // A digit past the second is left as the conversion, which no item has.
        for (int count = 0; count < kMostFieldDigits && IsDigit(*text); ++count) {
            format[used++] = *text++;
        }
        if (*text == '.') {
            format[used++] = *text++;
            for (int count = 0; count < kMostFieldDigits && IsDigit(*text); ++count) {
                format[used++] = *text++;
            }
        }
        format[used++] = *text;
        format[used] = '\0';
        any = text != start;
        return true;
    }

    bool Number(const char (&format)[kPrintfFormatSize], char conversion) {
        std::int32_t value = 0;
        if (!Pop(value)) {
            return false;
        }
        char number[kNumberTextSize];
        const int written = conversion == 'd'
                                ? std::snprintf(number, sizeof number, format, value)
                                : std::snprintf(number, sizeof number, format, static_cast<unsigned>(value));
        if (written < 0 || static_cast<std::size_t>(written) >= sizeof number) {
            return false;  // never, with fields of two digits at most; keeps the copy inside `number`
        }
        for (int i = 0; i < written; ++i) {
            if (!Put(number[i])) {
                return false;
            }
        }
        return true;
    }

    // `%{123}`, `text` on the brace.
    bool Constant(const char*& text) {
        ++text;
        if (!IsDigit(*text)) {
            return false;
        }
        std::int64_t value = 0;
        while (IsDigit(*text)) {
            value = value * 10 + (*text++ - '0');
            if (value > std::numeric_limits<std::int32_t>::max()) {
                return false;
            }
        }
        if (*text != '}') {
            return false;
        }
        ++text;
        return Push(value);
    }

    // Past the part not taken, as the library scans: to the `%;` that closes the conditional, or,
    // after a false `%t`, to its `%e`; `text` just after the `t` or `e`, left after the `e` or `;`.
    static void Skip(const char*& text, bool toElse) {
        int level = 0;
        while (*text != '\0') {
            if (*text == '%') {
                ++text;
                if (*text == '?') {
                    ++level;
                } else if (*text == ';') {
                    if (level == 0) {
                        break;
                    }
                    --level;
                } else if (toElse && *text == 'e' && level == 0) {
                    break;
                }
            }
            if (*text != '\0') {
                ++text;
            }
        }
        if (*text != '\0') {
            ++text;
        }
    }

    bool Binary(char op) {
        std::int64_t x = 0;
        std::int64_t y = 0;
        if (!PopTwo(x, y)) {
            return false;
        }
        switch (op) {
        case '+': return Push(x + y);
        case '-': return Push(x - y);
        case '*': return Push(x * y);
        // The library gives 0 for a division by zero; INT_MIN / -1 is the one quotient past 32 bits,
        // which Push refuses.
        case '/': return Push(y == 0 ? 0 : x / y);
        case 'm':
            return x == std::numeric_limits<std::int32_t>::min() && y == -1 ? false
                                                                            : Push(y == 0 ? 0 : x % y);
        case '&': return Push(x & y);
        case '|': return Push(x | y);
        case '^': return Push(x ^ y);
        case '=': return Push(x == y);
        case '<': return Push(x < y);
        case '>': return Push(x > y);
        case 'A': return Push(x != 0 && y != 0);
        default: return Push(x != 0 || y != 0);  // 'O'
        }
    }

    bool Variable(const char*& text, bool set) {
        const char name = *text++;
        std::int32_t* slot = nullptr;
        if (IsLower(name)) {
            slot = &dynamic_[name - 'a'];
        } else if (IsUpper(name)) {
            const std::uint32_t bit = 1u << (name - 'A');
            if (!set && (staticSet_ & bit) == 0) {
                return false;
            }
            staticSet_ |= bit;
            slot = &static_[name - 'A'];
        } else {
            return false;
        }
        return set ? Pop(*slot) : Push(*slot);
    }

    // One item, `text` just after its `%`; leaves `text` after it.
    bool Item(const char*& text) {
        char format[kPrintfFormatSize];
        bool fields = false;
        if (!Fields(text, format, fields)) {
            return false;
        }
        const char kind = *text;
        if (kind == 'd' || kind == 'o' || kind == 'x' || kind == 'X') {
            ++text;
            return Number(format, kind);
        }
        if (fields || kind == '\0') {
            return false;
        }
        ++text;
        std::int32_t value = 0;
        switch (kind) {
        case '%': return Put('%');
        case 'c': return Pop(value) && Character(value);
        case 'p':
            if (*text < '1' || *text > '9') {
                return false;
            }
            return Push(parameters_[*text++ - '1']);
        case 'P': return Variable(text, true);
        case 'g': return Variable(text, false);
        case '\'':
            if (text[0] == '\0' || text[1] != '\'') {
                return false;
            }
            text += 2;
            return Push(static_cast<unsigned char>(text[-2]));
        case '{': return Constant(--text);
        case '+':
        case '-':
        case '*':
        case '/':
        case 'm':
        case '&':
        case '|':
        case '^':
        case '=':
        case '<':
        case '>':
        case 'A':
        case 'O': return Binary(kind);
        case '!': return Pop(value) && Push(value == 0);
        case '~': return Pop(value) && Push(~value);
        case 'i':
            // The library increments once in some versions and at every %i in others, and in
            // termcap's form some of its versions write the parameters over the stack's bottom.
            if (incremented_ || termcapForm_) {
                return false;
            }
            incremented_ = true;
            return Increment(parameters_[0]) && Increment(parameters_[1]);
        case '?':
        case ';': return true;
        case 't':
            if (!Pop(value)) {
                return false;
            }
            if (value == 0) {
                Skip(text, true);
            }
            return true;
        case 'e': Skip(text, false); return true;
        default: return false;  // %s and %l among them
        }
    }

    // The library keeps the low byte, 0 itself made 0200; any other value with a low byte of 0 would
    // end its string there.
    bool Character(std::int32_t value) {
        const auto byte = static_cast<char>(value & 0xFF);
        if (value == 0) {
            return Put(kNulCharacter);
        }
        return byte != '\0' && Put(byte);
    }

    static bool Increment(std::int32_t& parameter) {
        if (parameter == std::numeric_limits<std::int32_t>::max()) {
            return false;
        }
        ++parameter;
        return true;
    }

    std::int32_t parameters_[kTerminfoParameters];
    std::int32_t stack_[kStackValues] = {};
    std::size_t depth_ = 0;
    std::int32_t dynamic_[kVariables] = {};
    std::int32_t static_[kVariables] = {};
    std::uint32_t staticSet_ = 0;
    bool incremented_ = false;
    bool termcapForm_;
    char* output_;
    std::size_t capacity_;
    std::size_t length_ = 0;
};

}  // namespace

bool FormatTerminfoString(const char* format, const std::int32_t (&parameters)[kTerminfoParameters],
                          char* output, std::size_t capacity, std::size_t& length) {
    const Survey survey = SurveyItems(format);
    Formatter formatter(parameters, output, capacity, !survey.parameters);
    const bool formatted = !survey.strings && formatter.Run(format);
    length = formatted ? formatter.Length() : 0;
    return formatted;
}
