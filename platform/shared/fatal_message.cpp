// Texts of the fatal error report's messages, shared by both targets.
#include "platform/fatal_error.h"

namespace {

// Every text in FatalMessage order, each ended by 00h: one block, with no table of pointers beside
// it, keeps the DOS program small.
constexpr char kMessageTexts[] =
    "Requires DOS 2.10 or later\0"
    "Out of memory\0"
    "DOS memory-arena error\0"
    "Far heap corrupt\0"
    "Out of string space\0"
    "Out of DATA\0"
    "Illegal function call\0"
    "Path not found\0"
    "Too many files\0"
    "Permission denied\0"
    "Path/File access error\0"
    "Disk full\0"
    "Device unavailable\0"
    "Out of paper\0"
    "Device fault\0"
    "Disk not ready\0"
    "Disk-media error\0"
    "Device timeout\0"
    "Device I/O error";

// The last text has no written 00h; the literal's own terminator ends it, so the count of zero
// bytes equals the count of texts.
constexpr unsigned TextCount() {
    unsigned count = 0;
    for (char c : kMessageTexts) {
        count += c == '\0' ? 1 : 0;
    }
    return count;
}

// This compares counts only; the order of the texts must be kept in step with the enumerators by
// hand.
static_assert(TextCount() == static_cast<unsigned>(FatalMessage::DeviceIoError) + 1, "one text per message");

// Writes four upper-case digits, leading zeros kept (0x0A3F gives "0A3F"), adds no NUL and returns
// the place after them.
char* AppendHexWord(std::uint16_t value, char* out) {
    for (int digit = 0; digit < 4; ++digit) {
        const unsigned nibble = value >> 12;
        value = static_cast<std::uint16_t>(value << 4);
        *out++ = static_cast<char>(nibble < 10 ? '0' + nibble : 'A' - 10 + nibble);
    }
    return out;
}

char* AppendText(const char* text, std::uint16_t count, char* out) {
    while (count-- > 0) {
        *out++ = *text++;
    }
    return out;
}

}  // namespace

const char* FatalMessageText(FatalMessage message, std::uint16_t& length) {
    const char* text = kMessageTexts;
    // Each pass steps over one text and its 00h, so a message of value 2 ends at "DOS memory-arena
    // error".
    for (unsigned skipped = static_cast<unsigned>(message); skipped > 0; --skipped) {
        while (*text++ != '\0') {
        }
    }
    length = 0;
    while (text[length] != '\0') {
        ++length;
    }
    return text;
}

// Returns the length of the report, which gets no NUL; the short form is the message text alone.
std::uint16_t FormatFatalReport(FatalMessage message, bool fullForm, std::uint16_t segment,
                                std::uint16_t offset, const char* module, char (&out)[kFatalReportCapacity]) {
    std::uint16_t textLength = 0;
    const char* text = FatalMessageText(message, textLength);
    char* end = AppendText(text, textLength, out);
    if (fullForm) {
        // The blanks that the module name overwrites pad it to eight characters.
        constexpr char kPlace[] = " in module          at address ";
        end = AppendText(kPlace, sizeof(kPlace) - 1, end);
        // Stepping back over the 12 characters of " at address " and the name's width reaches the
        // first padding blank. The name must fit that width, as the copy stops only at its NUL.
        for (char* name = end - (sizeof(" at address ") - 1) - kModuleNameWidth; *module != '\0';) {
            *name++ = *module++;
        }
        end = AppendHexWord(segment, end);
        *end++ = ':';
        end = AppendHexWord(offset, end);
    }
    return static_cast<std::uint16_t>(end - out);
}
