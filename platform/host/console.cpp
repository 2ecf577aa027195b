// The host console: a terminal driven by ANSI control sequences, or DOS's stream form when standard
// output is redirected.
#include "platform/console.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/configuration.h"
#include "platform/host/host_console.h"
#include "platform/host/program_start.h"

namespace {

constexpr std::uint16_t kFallbackColumns = AUTHEN_FALLBACK_SCREEN_COLUMNS;
constexpr std::uint16_t kFallbackRows = AUTHEN_FALLBACK_SCREEN_ROWS;
constexpr std::size_t kPendingCapacity = AUTHEN_CONSOLE_BUFFER_BYTES;
constexpr char kLineEnd[] = "\r\n";
constexpr char kBlankCell = ' ';

// ECMA-48 sequences. Setting the scrolling region also homes the cursor; erasing the display fills it
// with blanks in the current background.
constexpr char kEraseDisplay[] = "\x1b[2J";
constexpr char kCursorHome[] = "\x1b[H";
// The whole screen scrolls again, and the cursor stays where the program left it (saved, region
// reset, restored).
constexpr char kWholeScreenScrolls[] = "\0337\033[r\0338";  // ESC 7, ESC [r, ESC 8
// The program starts in light grey on black (attribute 07h) whatever the terminal showed before:
// bold, underline and the like go too. The earlier colours cannot be read back, so the end leaves
// the terminal in its own default attributes.
constexpr char kStartColours[] = "\x1b[0;37;40m";
constexpr char kTerminalDefaults[] = "\x1b[0m";

// The 16-colour text palette runs black, blue, green, cyan, red, magenta, brown, grey; ANSI orders
// the same eight hues black, red, green, yellow, blue, magenta, cyan, white. Colours 8-15 are the
// bright forms (SGR 90-97).
constexpr std::uint8_t kAnsiHue[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kSgrForeground = 30;
constexpr int kSgrBrightForeground = 90;

char pending[kPendingCapacity];
std::size_t pendingLength;

bool geometryKnown;
std::uint16_t screenColumns;
std::uint16_t screenRows;
// Set once a write to standard output failed because no one reads it any more (EPIPE): every later
// write would fail the same way, so the text is dropped at once.
bool standardOutputGone;

// 1-based; screenColumns + 1 after the row's last cell is written, where the terminal waits to wrap.
// Before the first clear the place is unknown and taken as column 1. The terminal's scrolling region
// keeps the row inside the text area, so the row needs no tracking here.
std::uint16_t cursorColumn = 1;
// Read by ResetTerminalScreen, which may run in a signal handler.
volatile sig_atomic_t textAreaSet;
volatile sig_atomic_t coloursSet;

template <std::size_t N>
constexpr std::size_t Length(const char (&)[N]) {
    return N - 1;
}

// False at the first error other than an interruption, with errno telling it. Async-signal-safe.
bool WriteAll(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = write(fd, bytes, length);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

template <std::size_t N>
void WriteAll(int fd, const char (&sequence)[N]) {
    WriteAll(fd, sequence, Length(sequence));
}

void Emit(const char* bytes, std::size_t length) {
    if (pendingLength + length > kPendingCapacity) {
        FlushConsole();
    }
    if (length > kPendingCapacity) {
        WriteStandardOutput(bytes, length);
        return;
    }
    std::memcpy(pending + pendingLength, bytes, length);
    pendingLength += length;
}

template <std::size_t N>
void Emit(const char (&sequence)[N]) {
    Emit(sequence, Length(sequence));
}

void EmitByte(char byte) { Emit(&byte, 1); }

// Before the first output to the terminal.
void SetStartColours() {
    if (coloursSet) {
        return;
    }
    Emit(kStartColours);
    coloursSet = 1;
}

void LearnGeometry() {
    if (geometryKnown) {
        return;
    }
    geometryKnown = true;
    screenColumns = kFallbackColumns;
    screenRows = kFallbackRows;
    winsize size{};
    // A text area needs at least one row above the last.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 1) {
        screenColumns = size.ws_col;
        screenRows = size.ws_row;
    }
}

void TerminalLineEnd() {
    SetStartColours();
    Emit(kLineEnd);
    cursorColumn = 1;
}

void TerminalClear() {
    SetStartColours();
    LearnGeometry();
    char textArea[32];
    const int length = std::snprintf(textArea, sizeof textArea, "\x1b[1;%ur", screenRows - 1u);
    Emit(textArea, static_cast<std::size_t>(length));
    Emit(kEraseDisplay);
    Emit(kCursorHome);
    textAreaSet = 1;
    cursorColumn = 1;
    FlushConsole();
}

// The screen clear reaches the terminal even when the text goes elsewhere. Nothing else is written
// there, so the terminal gets its default attributes back at once; the blanked cells stay black.
void ControllingTerminalClear() {
    const int terminal = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) {
        return;
    }
    WriteAll(terminal, kStartColours);
    WriteAll(terminal, kEraseDisplay);
    WriteAll(terminal, kCursorHome);
    WriteAll(terminal, kTerminalDefaults);
    close(terminal);
}

void TerminalWrite(const char* text, std::uint16_t length) {
    SetStartColours();
    LearnGeometry();
    if (cursorColumn > 1 && cursorColumn - 1u + length > screenColumns) {
        TerminalLineEnd();
    }
    for (std::uint16_t i = 0; i < length; ++i) {
        if (cursorColumn > screenColumns) {
            TerminalLineEnd();
        }
        EmitByte(text[i] == '\0' ? kBlankCell : text[i]);
        ++cursorColumn;
    }
}

void StreamWrite(const char* text, std::uint16_t length) {
    for (std::uint16_t i = 0; i < length; ++i) {
        if (text[i] != '\0') {
            EmitByte(text[i]);
        }
    }
}

}  // namespace

void ConsoleClear() {
    if (StandardOutputIsConsole()) {
        TerminalClear();
    } else {
        FlushConsole();
        ControllingTerminalClear();
    }
}

void ConsoleWrite(const char* text, std::uint16_t length) {
    if (StandardOutputIsConsole()) {
        TerminalWrite(text, length);
    } else {
        StreamWrite(text, length);
    }
}

void ConsoleLineEnd() {
    if (StandardOutputIsConsole()) {
        TerminalLineEnd();
    } else {
        Emit(kLineEnd);
    }
    FlushConsole();
}

void ConsoleSetForeground(std::uint8_t colour) {
    if (!StandardOutputIsConsole()) {
        return;
    }
    const std::uint8_t hue = kAnsiHue[colour & 7];
    const int base = (colour & 8) != 0 ? kSgrBrightForeground : kSgrForeground;
    char sequence[16];
    const int length = std::snprintf(sequence, sizeof sequence, "\x1b[%dm", base + hue);
    SetStartColours();
    Emit(sequence, static_cast<std::size_t>(length));
}

void FlushConsole() {
    WriteStandardOutput(pending, pendingLength);
    pendingLength = 0;
}

// A text that cannot be delivered is lost, as on DOS, and the run goes on.
void WriteStandardOutput(const char* bytes, std::size_t length) {
    if (standardOutputGone || WriteAll(STDOUT_FILENO, bytes, length)) {
        return;
    }
    standardOutputGone = errno == EPIPE;
}

void ResetTerminalScreen() {
    if (textAreaSet) {
        textAreaSet = 0;
        WriteAll(STDOUT_FILENO, kWholeScreenScrolls);
    }
    if (coloursSet) {
        coloursSet = 0;
        WriteAll(STDOUT_FILENO, kTerminalDefaults);
    }
}

void FinishConsole() {
    FlushConsole();
    ResetTerminalScreen();
}
