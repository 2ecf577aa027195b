// SCRDUMP [NAME]: writes the text screen as the last program left it to NAME (default SCREEN.DMP):
// an 8-byte header (columns, rows, cursor column, cursor row, video mode, keys waiting in the BIOS
// keyboard buffer, two 00h) and then the cells of the active page, rows * columns character/attribute
// pairs. It writes nothing on the screen and reads no key. It first lets two timer ticks pass, so
// that a key PUTKEY's hook still had to put back is in the buffer when the keys are counted.
#include "tests/dos/helper_dos.h"

namespace {

constexpr std::uint16_t kVideoMode = 0x49;
constexpr std::uint16_t kColumns = 0x4A;
constexpr std::uint16_t kPageOffset = 0x4E;
constexpr std::uint16_t kCursorOfPage0 = 0x50;
constexpr std::uint16_t kLastRow = 0x84;
constexpr std::uint16_t kKeyBufferHead = 0x1A;
constexpr std::uint16_t kKeyBufferTail = 0x1C;
constexpr std::uint16_t kKeyBufferStart = 0x80;
constexpr std::uint16_t kKeyBufferEnd = 0x82;
constexpr std::uint16_t kTickCount = 0x6C;
constexpr std::uint16_t kTicksBeforeCounting = 2;
constexpr std::uint8_t kMonochromeMode = 7;
constexpr std::uint16_t kColourText = 0xB800;
constexpr std::uint16_t kMonochromeText = 0xB000;
constexpr std::uint16_t kHeaderSize = 8;
constexpr std::uint16_t kMostCells = 132 * 60;

char dump[kHeaderSize + 2 * kMostCells];
char name[80] = "SCREEN.DMP";

std::uint16_t BiosWord(std::uint16_t offset) { return PeekWord(kBiosDataSegment, offset); }

std::uint8_t KeysWaiting() {
    const std::uint16_t head = BiosWord(kKeyBufferHead);
    const std::uint16_t tail = BiosWord(kKeyBufferTail);
    const std::uint16_t bytes =
        tail >= head ? tail - head : BiosWord(kKeyBufferEnd) - head + tail - BiosWord(kKeyBufferStart);
    return static_cast<std::uint8_t>(bytes / 2);
}

void LetTicksPass(std::uint16_t ticks) {
    const std::uint16_t start = BiosWord(kTickCount);
    while (static_cast<std::uint16_t>(BiosWord(kTickCount) - start) < ticks) {
    }
}

void TakeName(const char* tail, std::uint8_t tailLength) {
    std::uint8_t i = 0;
    while (i < tailLength && tail[i] == ' ') ++i;
    if (i == tailLength || tail[i] == '\r') return;
    std::uint16_t length = 0;
    while (i < tailLength && tail[i] != ' ' && tail[i] != '\r' && length + 1u < sizeof name) {
        name[length++] = tail[i++];
    }
    name[length] = '\0';
}

}  // namespace

int HelperMain(const char* tail, std::uint8_t tailLength) {
    TakeName(tail, tailLength);
    const std::uint8_t mode = PeekByte(kBiosDataSegment, kVideoMode);
    const std::uint16_t columns = BiosWord(kColumns);
    // Before the EGA the BIOS kept no row count: a zero there means 25 rows.
    const std::uint8_t lastRow = PeekByte(kBiosDataSegment, kLastRow);
    const std::uint16_t rows = lastRow == 0 ? 25 : static_cast<std::uint16_t>(lastRow + 1);
    if (columns * rows > kMostCells) return 2;

    dump[0] = static_cast<char>(columns);
    dump[1] = static_cast<char>(rows);
    dump[2] = static_cast<char>(PeekByte(kBiosDataSegment, kCursorOfPage0));
    dump[3] = static_cast<char>(PeekByte(kBiosDataSegment, kCursorOfPage0 + 1));
    dump[4] = static_cast<char>(mode);
    LetTicksPass(kTicksBeforeCounting);
    dump[5] = static_cast<char>(KeysWaiting());
    const std::uint16_t segment = mode == kMonochromeMode ? kMonochromeText : kColourText;
    const std::uint16_t start = BiosWord(kPageOffset);
    const auto size = static_cast<std::uint16_t>(2 * columns * rows);
    for (std::uint16_t i = 0; i < size; ++i) {
        dump[kHeaderSize + i] = static_cast<char>(PeekByte(segment, static_cast<std::uint16_t>(start + i)));
    }

    std::uint16_t handle = 0;
    if (!DosCreate(name, handle)) return 1;
    const bool written = DosWrite(handle, dump, static_cast<std::uint16_t>(kHeaderSize + size));
    DosClose(handle);
    return written ? 0 : 1;
}
