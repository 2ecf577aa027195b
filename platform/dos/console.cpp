// The DOS console: direct writes to text-mode video memory with the cursor kept through the video
// BIOS, or DOS standard output when that is not the console.
#include "platform/console.h"

#include "platform/data_segment.h"
#include "platform/dos/console.h"
#include "platform/dos/far_memory.h"
#include "platform/shared/console_texts.h"
#include "platform/shared/dos_call.h"

namespace {

constexpr std::uint16_t kGetVideoMode = 0x0F00;
constexpr std::uint16_t kSetColourText80 = 0x0003;
constexpr std::uint16_t kSetCursor = 0x0200;
constexpr std::uint16_t kScrollUpOneRow = 0x0601;
constexpr std::uint16_t kBlankWindow = 0x0600;

// The text modes of 80 columns: grey shades, colour, monochrome adapter.
constexpr std::uint8_t kGreyText = 2;
constexpr std::uint8_t kColourText = 3;
constexpr std::uint8_t kMonochromeText = 7;
constexpr std::uint8_t kModeNumberBits = 0x7F;

constexpr std::uint16_t kColourTextMemory = 0xB800;
constexpr std::uint16_t kMonochromeTextMemory = 0xB000;

// BIOS data area: columns, start of the active page in video memory, cursor of each page (column,
// row), rows less one (EGA and later; 0 on older adapters, which show 25 rows).
constexpr std::uint16_t kBiosColumns = 0x004A;
constexpr std::uint16_t kBiosPageStart = 0x004E;
constexpr std::uint16_t kBiosCursors = 0x0050;
constexpr std::uint16_t kBiosRowsLessOne = 0x0084;
constexpr std::uint16_t kDefaultColumns = 80;
constexpr std::uint16_t kDefaultRows = 25;

constexpr std::uint8_t kAttributeAtStart = 0x07;
constexpr std::uint8_t kBackgroundBits = 0xF0;
constexpr std::uint8_t kForegroundBits = 0x0F;
constexpr char kBlankCell = ' ';

bool toScreen;
std::uint16_t videoMemory;
std::uint16_t pageStart;
std::uint8_t page;
std::uint16_t columns;
std::uint16_t rows;
std::uint8_t attribute;
// 0-based. `column` equals `columns` once the row's last cell is written: the next text starts on a
// new row, as after the wrap of a terminal.
std::uint16_t row;
std::uint16_t column;
// Where this module last put the BIOS cursor (row in the high byte); when the BIOS cursor stands
// elsewhere, something else wrote (DOS output) and its place is taken over.
std::uint16_t placedCursor;

// Out of line: inlined, its four calls would each load every register. The video BIOS sets no carry.
[[gnu::noinline]] void CallVideoBios(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                                     std::uint16_t dx = 0) {
    ReportingInterruptCall(kVideoBiosInterrupt, ax, bx, cx, dx);
}

std::uint16_t Place(std::uint16_t atRow, std::uint16_t atColumn) {
    return static_cast<std::uint16_t>(atRow << 8 | atColumn);
}

std::uint16_t BiosCursor() {
    return PeekWord(kBiosDataSegment, static_cast<std::uint16_t>(kBiosCursors + 2 * page));
}

void FollowBiosCursor() {
    const std::uint16_t bios = BiosCursor();
    if (bios != placedCursor) {
        row = bios >> 8;
        column = bios & 0xFF;
        placedCursor = bios;
    }
}

void PlaceCursor() {
    const std::uint16_t shownColumn = column < columns ? column : static_cast<std::uint16_t>(columns - 1);
    placedCursor = Place(row, shownColumn);
    CallVideoBios(kSetCursor, static_cast<std::uint16_t>(page << 8), 0, placedCursor);
}

std::uint16_t AttributeWord() { return static_cast<std::uint16_t>(attribute << 8); }

// The text area is every row but the last.
void ScreenLineEnd() {
    column = 0;
    const std::uint16_t lastTextRow = static_cast<std::uint16_t>(rows - 2);
    if (row < lastTextRow) {
        ++row;
        return;
    }
    CallVideoBios(kScrollUpOneRow, AttributeWord(), 0, Place(lastTextRow, columns - 1));
    row = lastTextRow;
}

void ScreenWrite(const char* text, std::uint16_t length) {
    if (column > 0 && std::uint32_t{column} + length > columns) {
        ScreenLineEnd();
    }
    for (std::uint16_t i = 0; i < length; ++i) {
        if (column >= columns) {
            ScreenLineEnd();
        }
        const char byte = text[i] == '\0' ? kBlankCell : text[i];
        const auto cell = static_cast<std::uint16_t>(AttributeWord() | static_cast<std::uint8_t>(byte));
        PokeWord(videoMemory, static_cast<std::uint16_t>(pageStart + 2 * (row * columns + column)), cell);
        ++column;
    }
}

// A write that DOS fails (a full disk behind a redirection) is not reported: the console's text is
// not the verdict, and the run goes on to write the result file.
void WriteStandardOutput(const char* bytes, std::uint16_t length) {
    if (length > 0) {
        ReportingDosCall(DosFunction(kWriteFile), kStandardOutput, length, DataOffset(bytes));
    }
}

// 00h has no place in the stream: the text goes out in the runs between them.
void StreamWrite(const char* text, std::uint16_t length) {
    std::uint16_t runStart = 0;
    for (std::uint16_t i = 0; i <= length; ++i) {
        if (i == length || text[i] == '\0') {
            WriteStandardOutput(text + runStart, static_cast<std::uint16_t>(i - runStart));
            runStart = static_cast<std::uint16_t>(i + 1);
        }
    }
}

}  // namespace

void StartConsole(bool outputIsConsole) {
    toScreen = outputIsConsole;
    const DosRegisters& current = ReportingInterruptCall(kVideoBiosInterrupt, kGetVideoMode);
    auto mode = static_cast<std::uint8_t>(LowByte(current.ax) & kModeNumberBits);
    page = HighByte(current.bx);
    if (mode != kGreyText && mode != kColourText && mode != kMonochromeText) {
        CallVideoBios(kSetColourText80);
        mode = kColourText;
        page = 0;
    }
    videoMemory = mode == kMonochromeText ? kMonochromeTextMemory : kColourTextMemory;
    columns = PeekWord(kBiosDataSegment, kBiosColumns);
    if (columns == 0) {
        columns = kDefaultColumns;
    }
    const std::uint8_t rowsLessOne = PeekByte(kBiosDataSegment, kBiosRowsLessOne);
    rows = rowsLessOne != 0 ? static_cast<std::uint16_t>(rowsLessOne + 1) : kDefaultRows;
    pageStart = PeekWord(kBiosDataSegment, kBiosPageStart);
    attribute = kAttributeAtStart;
    placedCursor = static_cast<std::uint16_t>(~BiosCursor());
    FollowBiosCursor();
}

void ConsoleClear() {
    CallVideoBios(kBlankWindow, AttributeWord(), 0, Place(rows - 1, columns - 1));
    row = 0;
    column = 0;
    PlaceCursor();
}

void ConsoleWrite(const char* text, std::uint16_t length) {
    if (!toScreen) {
        StreamWrite(text, length);
        return;
    }
    FollowBiosCursor();
    ScreenWrite(text, length);
    PlaceCursor();
}

void ConsoleLineEnd() {
    if (!toScreen) {
        WriteStandardOutput(kLineEnd, sizeof kLineEnd - 1);
        return;
    }
    FollowBiosCursor();
    ScreenLineEnd();
    PlaceCursor();
}

void ConsoleSetForeground(std::uint8_t colour) {
    attribute = static_cast<std::uint8_t>((attribute & kBackgroundBits) | (colour & kForegroundBits));
}
