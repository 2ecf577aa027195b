// LoadTerminalSequences over ncurses' terminfo library: tigetstr and tigetnum, with the entry set up by
// SetUpTerminfoEntry and every parameter string formatted by FormatTerminfoString.
#include "platform/host/terminal_sequences.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/host/terminfo_entry.h"
#include "platform/host/terminfo_format.h"

// term.h defines a macro for every capability name (lines, columns, ...); nothing below uses them.
#include <term.h>

namespace {

// The palette's eight hues run black, blue, green, cyan, red, magenta, brown, grey; terminfo's colour
// numbers order the same hues black, red, green, yellow, blue, magenta, cyan, white, with 8-15 their
// bright forms.
constexpr int kTerminfoHue[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::uint8_t kBrightBit = 8;
constexpr std::uint8_t kDefaultForeground = 7;
constexpr int kBrightColours = 16;
constexpr int kBasicColours = 8;
// An entry's colours past 256 are direct colour: the numbers are RGB values, not a palette.
constexpr int kMostPaletteColours = 256;
// Room for a formatted capability before its padding is taken out.
constexpr std::size_t kFormattedCapacity = 256;

TerminalSequences found;

// Absent and cancelled capabilities both come back as nullptr.
const char* Capability(const char* name) {
    char* value = tigetstr(name);
    return value == nullptr || value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

// Appends `text` without its padding (`$<5>`, `$<2*/>`): the delays are for terminals that need
// time, which no terminal reached through a pseudo-terminal or console does. False when `text` is
// missing or does not fit.
bool Append(TerminalSequence& sequence, const char* text) {
    if (text == nullptr) {
        return false;
    }
    while (*text != '\0') {
        if (text[0] == '$' && text[1] == '<') {
            const char* end = text + 2;
            while ((*end >= '0' && *end <= '9') || *end == '.' || *end == '*' || *end == '/') {
                ++end;
            }
            if (*end == '>') {
                text = end + 1;
                continue;
            }
        }
        if (sequence.length == TerminalSequence::kCapacity) {
            return false;
        }
        sequence.bytes[sequence.length++] = *text++;
    }
    return true;
}

// Appends `capability` formatted with `first` and `second` (the other parameters zero) by our own
// formatter: a capability that it refuses is as absent as one the entry lacks.
bool AppendFormatted(TerminalSequence& sequence, const char* capability, int first, int second = 0) {
    if (capability == nullptr) {
        return false;
    }
    const std::int32_t parameters[kTerminfoParameters] = {first, second};
    char formatted[kFormattedCapacity];
    std::size_t length = 0;
    if (!FormatTerminfoString(capability, parameters, formatted, sizeof formatted - 1, length)) {
        return false;
    }
    formatted[length] = '\0';
    return Append(sequence, formatted);
}

// The cursor is saved around the region change: setting a region moves it to the top-left corner.
bool MakeRegion(TerminalSequence& sequence, std::uint16_t lastRow) {
    sequence = TerminalSequence{};
    return Append(sequence, Capability("sc")) &&
           AppendFormatted(sequence, Capability("csr"), 0, lastRow - 1) && Append(sequence, Capability("rc"));
}

bool Concatenation(TerminalSequence& sequence, const char* first, const char* second) {
    sequence = TerminalSequence{};
    return Append(sequence, first) && (second == nullptr || Append(sequence, second));
}

// The text area is all rows but the last. A screen of unknown height (0 rows) gets no region: the
// clear alone, and nothing to enter or leave.
bool MakeHeightSequences(std::uint16_t rows, TerminalSequence& clear, TerminalSequence& enter,
                         TerminalSequence& leave) {
    enter = TerminalSequence{};
    leave = TerminalSequence{};
    if (rows == 0) {
        return Concatenation(clear, Capability("clear"), nullptr);
    }
    clear = TerminalSequence{};
    return AppendFormatted(clear, Capability("csr"), 0, rows - 2) && Append(clear, Capability("clear")) &&
           MakeRegion(enter, rows - 1) && MakeRegion(leave, rows);
}

// A foreground needs `setaf`; with fewer than 16 colours, or direct colour, a bright one is the dark
// hue in bold, and a dark one starts from the defaults to end a bold before it.
void LoadColours() {
    const char* setaf = Capability("setaf");
    const int colours = tigetnum("colors");
    // Without a way back to the defaults a colour would stay for good.
    if (setaf == nullptr || colours < kBasicColours || found.defaults.length == 0) {
        return;
    }
    const char* bold = Capability("bold");
    for (std::uint8_t colour = 0; colour < kPaletteColours; ++colour) {
        TerminalSequence& pen = found.foreground[colour];
        const int hue = kTerminfoHue[colour & 7];
        const bool bright = (colour & kBrightBit) != 0;
        bool made;
        if (colour == kDefaultForeground) {
            pen = found.defaults;
            made = true;
        } else if (colours >= kBrightColours && colours <= kMostPaletteColours) {
            pen = TerminalSequence{};
            made = AppendFormatted(pen, setaf, bright ? hue + kBrightBit : hue);
        } else if (bright) {
            pen = TerminalSequence{};
            made = (bold == nullptr || Append(pen, bold)) && AppendFormatted(pen, setaf, hue);
        } else {
            pen = found.defaults;
            made = AppendFormatted(pen, setaf, hue);
        }
        if (!made) {
            pen = TerminalSequence{};
        }
    }
}

}  // namespace

bool TerminalNameAllowsSequences() {
    const char* name = std::getenv("TERM");
    return name != nullptr && name[0] != '\0' && std::strcmp(name, "dumb") != 0;
}

bool ColoursRefused() {
    const char* value = std::getenv("NO_COLOR");
    return value != nullptr && value[0] != '\0';
}

bool LoadTerminalSequences(std::uint16_t rows) {
    found = TerminalSequences{};
    if (!TerminalNameAllowsSequences() || !SetUpTerminfoEntry(std::getenv("TERM"), STDOUT_FILENO)) {
        return false;
    }
    const bool screen =
        Capability("clear") != nullptr && Capability("cup") != nullptr &&
        MakeHeightSequences(rows, found.textAreaClear, found.enterTextArea, found.leaveTextArea);
    if (!screen) {
        found = TerminalSequences{};
        return false;
    }
    if (!ColoursRefused()) {
        const char* sgr0 = Capability("sgr0");
        const char* op = Capability("op");
        if (!Concatenation(found.defaults, sgr0 != nullptr ? sgr0 : op, sgr0 != nullptr ? op : nullptr)) {
            found.defaults = TerminalSequence{};
        }
        LoadColours();
    }
    return true;
}

const TerminalSequences& TerminalSequencesFound() { return found; }

bool ResizeTerminalSequences(std::uint16_t rows) {
    TerminalSequence clear;
    TerminalSequence enter;
    TerminalSequence leave;
    if (!MakeHeightSequences(rows, clear, enter, leave)) {
        return false;
    }
    found.textAreaClear = clear;
    found.enterTextArea = enter;
    found.leaveTextArea = leave;
    return true;
}
