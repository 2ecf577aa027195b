// TICKS: writes the BIOS timer tick count (the dword at 0040:006C, 18.2 a second) in decimal and a line
// end to standard output. The DOS benchmark reads it before and after each program it times.
#include "dosfile/dos_interface.h"
#include "tests/dos/helper_dos.h"

namespace {

constexpr std::uint16_t kBiosData = 0x0040;
constexpr std::uint16_t kTickCount = 0x6C;

// The timer interrupt updates the count between two byte reads: interrupts stay off while it is read.
std::uint32_t TickCount() {
    asm volatile("cli");
    std::uint32_t ticks = 0;
    for (std::uint16_t i = 4; i-- > 0;) {
        ticks = ticks << 8 | PeekByte(kBiosData, static_cast<std::uint16_t>(kTickCount + i));
    }
    asm volatile("sti");
    return ticks;
}

}  // namespace

int HelperMain(const char*, std::uint8_t) {
    char text[12];
    std::uint16_t at = sizeof text;
    text[--at] = '\n';
    text[--at] = '\r';
    std::uint32_t ticks = TickCount();
    do {
        text[--at] = static_cast<char>('0' + ticks % 10);
        ticks /= 10;
    } while (ticks != 0);
    return DosWrite(kStandardOutput, text + at, static_cast<std::uint16_t>(sizeof text - at)) ? 0 : 1;
}
