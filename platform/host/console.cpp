// The host console: a terminal of ours driven by its terminfo sequences, a terminal without them
// (the screen rules in plain text), or DOS's stream form when standard output is no terminal of ours.
#include "platform/console.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/configuration.h"
#include "platform/host/console.h"
#include "platform/host/dos_service_hook.h"
#include "platform/host/terminal_modes.h"
#include "platform/host/terminal_sequences.h"
#include "platform/shared/console_texts.h"

namespace {

constexpr std::uint16_t kFallbackColumns = AUTHEN_FALLBACK_SCREEN_COLUMNS;
constexpr std::uint16_t kFallbackRows = AUTHEN_FALLBACK_SCREEN_ROWS;
constexpr std::size_t kPendingCapacity = AUTHEN_CONSOLE_BUFFER_BYTES;
constexpr char kBlankCell = ' ';

// The clear of a terminal that only /dev/tty reaches, whose terminfo entry is not loaded (a
// redirected run pays for none): ECMA-48, the default attributes first so that the blanked cells
// take the terminal's own background.
constexpr char kPlainDefaults[] = "\x1b[m";
constexpr char kHomeAndErase[] = "\x1b[H\x1b[2J";

enum class ConsoleForm { Stream, PlainTerminal, Screen };

// Stream until StartTerminalConsole finds a terminal of ours.
ConsoleForm form;

char pending[kPendingCapacity];
std::size_t pendingLength;

// The fallback stands for a window whose size is unknown (0 by 0 on a serial line), which gets no
// scrolling region at all.
std::uint16_t screenColumns = kFallbackColumns;
std::uint16_t screenRows = kFallbackRows;
// The rows that the region's sequences were made for; 0 while the size is unknown. Read by the
// handlers, written with the signals blocked.
volatile sig_atomic_t regionRows;
// Set once a write to standard output failed because no one reads it any more (EPIPE): every later
// write would fail the same way, so the text is dropped at once.
bool standardOutputGone;

// 1-based; screenColumns + 1 after the row's last cell is written, where the terminal waits to wrap.
// Before the first clear the place is unknown and taken as column 1. The terminal's scrolling region
// keeps the row inside the text area, so the row needs no tracking here.
std::uint16_t cursorColumn = 1;

bool startColoursSet;

// What the program has changed on the terminal, read and written by the signal handlers: set, or
// handed back for a stop and owed when the program continues.
volatile sig_atomic_t textAreaSet;
volatile sig_atomic_t coloursSet;
volatile sig_atomic_t textAreaHandedBack;
volatile sig_atomic_t coloursHandedBack;
// The foreground at the end of the text held in memory, and at the end of the text written: a stop
// that comes before the held text is written must not give the earlier text the later colour, nor one
// right after it the later text the earlier colour.
std::uint8_t pendingColour = kLightGrey;
volatile sig_atomic_t shownColour = kLightGrey;
// Where the held text changes its foreground, so that it is written piece by piece, each piece in one
// colour. The text of the run changes colour a few times a line at most.
struct ColourChange {
    std::size_t offset;
    std::uint8_t colour;
};
constexpr std::size_t kHeldColourChanges = 8;
ColourChange pendingChanges[kHeldColourChanges];
std::size_t pendingChangeCount;

const TerminalSequences& Sequences() { return TerminalSequencesFound(); }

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
    WriteAll(fd, sequence, N - 1);
}

void WriteSequence(const TerminalSequence& sequence) {
    WriteAll(STDOUT_FILENO, sequence.bytes, sequence.length);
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

void Emit(const TerminalSequence& sequence) { Emit(sequence.bytes, sequence.length); }

void EmitByte(char byte) { Emit(&byte, 1); }

// Before the first output to the terminal: attribute 07h is the terminal's own colours. Once only:
// after a stop the colours are the continuation's to take back.
void SetStartColours() {
    if (startColoursSet || Sequences().defaults.length == 0) {
        return;
    }
    Emit(Sequences().defaults);
    startColoursSet = true;
    coloursSet = 1;
}

// The window's size, when the console can use it: a text area needs at least one row above the last.
bool UsableWindowSize(winsize& size) {
    return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 1;
}

void LearnGeometry() {
    winsize size{};
    if (UsableWindowSize(size)) {
        screenColumns = size.ws_col;
        screenRows = size.ws_row;
        regionRows = screenRows;
    }
}

void TerminalLineEnd() {
    SetStartColours();
    Emit(kLineEnd, sizeof kLineEnd - 1);
    cursorColumn = 1;
}

void ScreenClear() {
    SetStartColours();
    Emit(Sequences().textAreaClear);
    textAreaSet = Sequences().leaveTextArea.length != 0;
    cursorColumn = 1;
    FlushConsole();
}

// The screen clear reaches the terminal even when the text goes elsewhere, if the terminal is ours
// and takes control sequences. Nothing else is written there, so no attribute is left set.
void ControllingTerminalClear() {
    if (!TerminalNameAllowsSequences()) {
        return;
    }
    const int terminal = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) {
        return;
    }
    if (TerminalInForeground(terminal)) {
        if (!ColoursRefused()) {
            WriteAll(terminal, kPlainDefaults);
        }
        WriteAll(terminal, kHomeAndErase);
    }
    close(terminal);
}

void TerminalWrite(const char* text, std::uint16_t length) {
    // The text is placed by the window's width now: a resize noted since the last flush (a window
    // resized while the run was stopped among them) is followed first.
    FollowNotedScreenResize();
    SetStartColours();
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

volatile sig_atomic_t screenResizeNoted;

void NoteScreenResize(int) { screenResizeNoted = 1; }

// After a stop for which the text area was handed back, once the sequences fit the window's height:
// the text area again. Signals blocked.
void TakeBackOwedTextArea() {
    if (!textAreaHandedBack || regionRows != screenRows || !TerminalInForeground(STDOUT_FILENO)) {
        return;
    }
    textAreaHandedBack = 0;
    WriteSequence(Sequences().enterTextArea);
    textAreaSet = 1;
}

void FollowScreenSize() {
    // Before the size is read: a resize after the read is noted again and followed at the next call.
    screenResizeNoted = 0;
    if (form == ConsoleForm::Stream) {
        return;
    }
    // The handlers copy the sequences while they are made again; they wait for them.
    sigset_t every;
    sigset_t before;
    sigfillset(&every);
    sigprocmask(SIG_BLOCK, &every, &before);
    winsize size{};
    if (UsableWindowSize(size) && (size.ws_col != screenColumns || size.ws_row != screenRows)) {
        screenColumns = size.ws_col;
        screenRows = size.ws_row;
        if (form == ConsoleForm::Screen && ResizeTerminalSequences(screenRows)) {
            regionRows = screenRows;
        }
    }
    TakeBackOwedTextArea();
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void StartTerminalConsole() {
    LearnGeometry();
    form = LoadTerminalSequences(static_cast<std::uint16_t>(regionRows)) ? ConsoleForm::Screen
                                                                         : ConsoleForm::PlainTerminal;
    SetDosServiceHook(FollowNotedScreenResize);
}

void ConsoleClear() {
    switch (form) {
    case ConsoleForm::Screen: ScreenClear(); break;
    case ConsoleForm::PlainTerminal: break;
    case ConsoleForm::Stream:
        FlushConsole();
        ControllingTerminalClear();
        break;
    }
}

void ConsoleWrite(const char* text, std::uint16_t length) {
    if (form == ConsoleForm::Stream) {
        StreamWrite(text, length);
    } else {
        TerminalWrite(text, length);
    }
}

void ConsoleLineEnd() {
    if (form == ConsoleForm::Stream) {
        Emit(kLineEnd, sizeof kLineEnd - 1);
    } else {
        TerminalLineEnd();
    }
    FlushConsole();
}

void ConsoleSetForeground(std::uint8_t colour) {
    if (form != ConsoleForm::Screen) {
        return;
    }
    const std::uint8_t index = colour % kPaletteColours;
    SetStartColours();
    if (Sequences().foreground[index].length == 0) {
        return;
    }
    if (pendingChangeCount == kHeldColourChanges) {
        FlushConsole();
    }
    const TerminalSequence& pen = Sequences().foreground[index];
    Emit(pen);
    pendingChanges[pendingChangeCount++] = {pendingLength - pen.length, index};
    pendingColour = index;
    coloursSet = 1;
}

// A piece that starts with a colour change is written once the text before it is on the terminal
// and the handlers know its colour: a stop at any moment takes the terminal back in the colour of the
// text written last, and a piece not yet written sets its colour again itself.
void FlushConsole() {
    // A window resized while the program was stopped is followed before the text reaches it.
    FollowNotedScreenResize();
    std::size_t start = 0;
    for (std::size_t i = 0; i < pendingChangeCount; ++i) {
        WriteStandardOutput(pending + start, pendingChanges[i].offset - start);
        shownColour = pendingChanges[i].colour;
        start = pendingChanges[i].offset;
    }
    WriteStandardOutput(pending + start, pendingLength - start);
    pendingLength = 0;
    pendingChangeCount = 0;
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
        WriteSequence(Sequences().leaveTextArea);
    }
    if (coloursSet) {
        coloursSet = 0;
        WriteSequence(Sequences().defaults);
    }
}

void HandBackTerminalScreen() {
    if (textAreaSet) {
        textAreaSet = 0;
        textAreaHandedBack = 1;
        WriteSequence(Sequences().leaveTextArea);
    }
    if (coloursSet) {
        coloursSet = 0;
        coloursHandedBack = 1;
        WriteSequence(Sequences().defaults);
    }
}

void TakeBackTerminalScreen() {
    if (!TerminalInForeground(STDOUT_FILENO)) {
        return;
    }
    // A stopped job gets no SIGWINCH: the size is read here, and a window resized meanwhile is noted
    // for the main line, which makes the sequences for it (tparm's work, not a handler's) and then
    // sets the text area.
    winsize size{};
    const bool sizeRead = ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0;
    if (sizeRead && (size.ws_col != screenColumns || size.ws_row != screenRows)) {
        screenResizeNoted = 1;
    }
    if (textAreaHandedBack && sizeRead && size.ws_row == regionRows) {
        textAreaHandedBack = 0;
        WriteSequence(Sequences().enterTextArea);
        textAreaSet = 1;
    }
    if (coloursHandedBack) {
        coloursHandedBack = 0;
        WriteSequence(Sequences().defaults);
        if (shownColour != kLightGrey) {
            WriteSequence(Sequences().foreground[shownColour]);
        }
        coloursSet = 1;
    }
}

void FinishConsole() {
    FlushConsole();
    FollowScreenSize();
    ResetTerminalScreen();
}
