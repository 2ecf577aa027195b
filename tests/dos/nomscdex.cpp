// NOMSCDEX: stays resident and answers INT 2Fh AX=150Bh as a DOS without MSCDEX does, by returning
// every register as it came (AX still 150Bh, BX untouched), so that a program's CD-ROM drive check can
// be tried where DOSBox's own MSCDEX would answer. Every other INT 2Fh call goes on to the old handler.
#include "tests/dos/helper_dos.h"

extern "C" {
void Hook2F();
std::uint16_t oldMultiplexVector[2];  // offset, segment
}

namespace {

constexpr std::uint8_t kMultiplexInterrupt = 0x2F;

}  // namespace

asm(".text\n"
    "Hook2F:\n"
    "  cmpw $0x150B, %ax\n"
    "  jne 1f\n"
    "  iretw\n"
    "1:\n"
    "  ljmpw *%cs:oldMultiplexVector\n");

int HelperMain(const char*, std::uint8_t) {
    HookInterrupt(kMultiplexInterrupt, Hook2F, oldMultiplexVector);
    // The hook lives in the image.
    StayResident();
}
