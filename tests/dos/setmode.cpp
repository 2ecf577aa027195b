// SETMODE N: sets video mode N (decimal) through the video BIOS (INT 10h AH=00h), as a program run
// before the checker may leave the screen: a 40-column text mode, a graphics mode.
// Errorlevel 1 when the tail holds no number.
#include "tests/dos/helper_dos.h"

int HelperMain(const char* tail, std::uint8_t tailLength) {
    const char* end = tail + tailLength;
    while (tail < end && *tail == ' ') ++tail;
    if (tail == end || *tail < '0' || *tail > '9') return 1;
    std::uint8_t mode = 0;
    for (; tail < end && *tail >= '0' && *tail <= '9'; ++tail) {
        mode = static_cast<std::uint8_t>(mode * 10 + (*tail - '0'));
    }
    // AH = 00h, AL = the mode; some BIOSes do not keep the other registers.
    asm volatile("int $0x10"
                 :
                 : "a"(static_cast<std::uint16_t>(mode))
                 : "bx", "cx", "dx", "si", "di", "memory");
    return 0;
}
