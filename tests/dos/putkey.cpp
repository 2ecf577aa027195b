// PUTKEY [F1]: answers the next key prompt with Enter, or with F1, an extended key (00h, then its
// scan code 3Bh). A prompt that first empties the type-ahead buffer
// (INT 21h AH=0Ch) would throw away a key put there beforehand, so PUTKEY puts Enter into the BIOS
// buffer now (INT 16h AH=05h) and stays resident with a timer-tick hook that puts it there once more
// when it finds the buffer empty. After a prompt that empties the buffer and then reads one key the
// buffer is empty again; after any other use (no prompt, no emptying, no read) a key is left in it,
// which the screen dump's header reports.
#include "tests/dos/helper_dos.h"

extern "C" {
void RefillTick();
// The hook's state, in the code segment's image so that the hook finds it through CS.
std::uint8_t refillsLeft = 1;
std::uint16_t key;
std::uint16_t oldTickVector[2];  // offset, segment
}

namespace {

constexpr std::uint16_t kEnter = 0x1C0D;  // scan code 1Ch, character 0Dh
constexpr std::uint16_t kF1 = 0x3B00;     // scan code 3Bh, no character
constexpr std::uint8_t kUserTick = 0x1C;

}  // namespace

// INT 1Ch: when a refill is left and the BIOS buffer (0040:001A head, 001C tail, 0080/0082 its
// bounds) is empty, store the key at the tail; then chain to the old handler.
asm(".text\n"
    "RefillTick:\n"
    "  cmpb $0, %cs:refillsLeft\n"
    "  je 1f\n"
    "  pushw %ds\n"
    "  pushw %ax\n"
    "  pushw %bx\n"
    "  movw $0x40, %ax\n"
    "  movw %ax, %ds\n"
    "  movw 0x1C, %bx\n"
    "  cmpw 0x1A, %bx\n"
    "  jne 2f\n"
    "  decb %cs:refillsLeft\n"
    "  pushw %ax\n"
    "  movw %cs:key, %ax\n"
    "  movw %ax, (%bx)\n"
    "  popw %ax\n"
    "  addw $2, %bx\n"
    "  cmpw 0x82, %bx\n"
    "  jb 3f\n"
    "  movw 0x80, %bx\n"
    "3:\n"
    "  movw %bx, 0x1C\n"
    "2:\n"
    "  popw %bx\n"
    "  popw %ax\n"
    "  popw %ds\n"
    "1:\n"
    "  ljmpw *%cs:oldTickVector\n");

int HelperMain(const char* tail, std::uint8_t tailLength) {
    const char* end = tail + tailLength;
    while (tail < end && *tail == ' ') ++tail;
    key = end - tail >= 2 && tail[0] == 'F' && tail[1] == '1' ? kF1 : kEnter;
    std::uint16_t ax = 0x0500;
    asm volatile("int $0x16" : "+a"(ax) : "c"(key) : "cc");
    if ((ax & 0xFF) != 0) return 1;  // buffer full

    HookInterrupt(kUserTick, RefillTick, oldTickVector);
    // The hook lives in the image.
    StayResident();
}
