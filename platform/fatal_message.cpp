// Texts of the fatal error report's messages, shared by both targets.
#include "platform/fatal_error.h"

namespace {

struct MessageText {
    const char* text;
    std::uint16_t length;
};

// N counts the literal's terminating null, which the stored length leaves out: "Disk full" deduces
// N = 10 and gets length 9.
template <std::uint16_t N>
constexpr MessageText Text(const char (&text)[N]) {
    return {text, static_cast<std::uint16_t>(N - 1)};
}

// Indexed by FatalMessage.
constexpr MessageText kMessages[] = {
    Text("Requires DOS 2.10 or later"),
    Text("Out of memory"),
    Text("DOS memory-arena error"),
    Text("Far heap corrupt"),
    Text("Out of string space"),
    Text("Out of DATA"),
    Text("Illegal function call"),
    Text("Path not found"),
    Text("Too many files"),
    Text("Permission denied"),
    Text("Path/File access error"),
    Text("Disk full"),
    Text("Device unavailable"),
    Text("Out of paper"),
    Text("Device fault"),
    Text("Disk not ready"),
    Text("Disk-media error"),
    Text("Device timeout"),
    Text("Device I/O error"),
};

// Checks the count only, and only while DeviceIoError stays the last enumerator; two texts in
// swapped order would still compile.
static_assert(sizeof(kMessages) / sizeof(kMessages[0]) ==
                  static_cast<unsigned>(FatalMessage::DeviceIoError) + 1,
              "one text per message");

}  // namespace

const char* FatalMessageText(FatalMessage message, std::uint16_t& length) {
    // The index is not range-checked, so `message` must be one of the named enumerators.
    const MessageText& entry = kMessages[static_cast<unsigned>(message)];
    length = entry.length;
    return entry.text;
}

namespace {

void AppendHexWord(std::uint16_t value, char* out, std::uint16_t& length) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    // Highest digit first, leading zeros kept: 0x01A3 gives 0, 1, A, 3. `shift` must be signed, as
    // the loop ends when it reaches -4.
    for (int shift = 12; shift >= 0; shift -= 4) {
        out[length++] = kDigits[(value >> shift) & 0xF];
    }
}

// `length` is both the write position and the running total, so successive appends join up; room
// in `out` is the caller's concern.
void AppendText(const char* text, std::uint16_t count, char* out, std::uint16_t& length) {
    for (std::uint16_t i = 0; i < count; ++i) {
        out[length++] = text[i];
    }
}

}  // namespace

// The longest full report takes 26 characters of message, 31 of place text and 9 of address, 66 of
// the 96 available. No terminating null is written, so the returned length alone marks the end.
std::uint16_t FormatFatalReport(FatalMessage message, bool fullForm, std::uint16_t segment,
                                std::uint16_t offset, char (&out)[kFatalReportCapacity]) {
    std::uint16_t length = 0;
    std::uint16_t textLength = 0;
    const char* text = FatalMessageText(message, textLength);
    AppendText(text, textLength, out, length);
    if (fullForm) {
        // The module name is padded to eight characters.
        constexpr char kPlace[] = " in module AUTHEN   at address ";
        AppendText(kPlace, sizeof(kPlace) - 1, out, length);
        AppendHexWord(segment, out, length);
        out[length++] = ':';
        AppendHexWord(offset, out, length);
    }
    return length;
}
