// FAKE24: raises a DOS critical error (INT 24h) inside chosen INT 21h calls, as DOS would for a
// write-protected disk or a drive that is not ready, which DOSBox itself never does.
//
//   FAKE24 AX AH DI ATTR EXT [AX2 [CX2]]
//                              stays resident; hex words: the INT 21h AX to fail, then what the
//                              INT 24h handler is given: AH (area and allowed answers), DI (the
//                              driver's error code) and the attribute word of the device header at
//                              BP:SI; 59h asked from within the handler answers EXT. AX2: a second
//                              INT 21h AX to fail alike, only with CX = CX2 where given (a write of
//                              zero bytes, 4000h with CX 0, apart from the writes of text).
//   FAKE24 LOG                 writes FAKE24.LOG: 'F', the number of errors raised, the handler's
//                              last answer in AL (EEh when the handler never returned to us) and the
//                              number of disk resets (0Dh) after the first error.
//
// The hook builds the stack that DOS builds for INT 24h (the caller's AX, BX, CX, DX, SI, DI, BP, DS
// and ES above the INT 24h frame, below the caller's own INT 21h frame), so a handler that returns
// straight to the program through that frame works as under DOS. When the handler returns to us,
// the call fails with AX = 53h ("fail on INT 24h") and the carry set, whatever the answer.
// The log lives in the BIOS's intra-application communications area, 0040:00F0.
#include "tests/dos/helper_dos.h"

extern "C" {
void Hook21();
// The hook's state, found through CS.
std::uint16_t triggerAx;
std::uint16_t secondTriggerAx;
std::uint16_t secondTriggerCx;
std::uint8_t secondNeedsCx;
std::uint8_t area;
std::uint16_t errorCode;
std::uint16_t extendedError;
std::uint16_t fakeHeader[9];  // a device header; the attribute word is its third word
std::uint8_t faking;
std::uint8_t raised;
std::uint8_t answer = 0xEE;
std::uint8_t resets;
std::uint16_t oldVector[2];  // offset, segment
}

asm(".text\n"
    "Publish:\n"
    "  pushw %ds\n"
    "  pushw %ax\n"
    "  movw $0x40, %ax\n"
    "  movw %ax, %ds\n"
    "  movb $0x46, 0xF0\n"
    "  movb %cs:raised, %al\n"
    "  movb %al, 0xF1\n"
    "  movb %cs:answer, %al\n"
    "  movb %al, 0xF2\n"
    "  movb %cs:resets, %al\n"
    "  movb %al, 0xF3\n"
    "  popw %ax\n"
    "  popw %ds\n"
    "  retw\n"
    "Hook21:\n"
    "  cmpb $0, %cs:faking\n"
    "  je 1f\n"
    "  cmpw $0x5900, %ax\n"
    "  jne 2f\n"
    "  movw %cs:extendedError, %ax\n"
    "  iretw\n"
    // Any other call: the handler is done, whichever way it went back.
    "2:\n"
    "  movb $0, %cs:faking\n"
    "1:\n"
    "  cmpw %cs:triggerAx, %ax\n"
    "  je 3f\n"
    "  cmpw %cs:secondTriggerAx, %ax\n"
    "  jne 5f\n"
    "  cmpb $0, %cs:secondNeedsCx\n"
    "  je 3f\n"
    "  cmpw %cs:secondTriggerCx, %cx\n"
    "  je 3f\n"
    "5:\n"
    "  cmpb $0x0D, %ah\n"
    "  jne 4f\n"
    "  cmpb $0, %cs:raised\n"
    "  je 4f\n"
    "  incb %cs:resets\n"
    "  callw Publish\n"
    "4:\n"
    "  ljmpw *%cs:oldVector\n"
    "3:\n"
    "  pushw %es\n"
    "  pushw %ds\n"
    "  pushw %bp\n"
    "  pushw %di\n"
    "  pushw %si\n"
    "  pushw %dx\n"
    "  pushw %cx\n"
    "  pushw %bx\n"
    "  pushw %ax\n"
    "  incb %cs:raised\n"
    "  callw Publish\n"
    "  movb $1, %cs:faking\n"
    "  movb %cs:area, %ah\n"
    "  movb $0, %al\n"
    "  movw %cs:errorCode, %di\n"
    "  movw %cs, %bp\n"
    "  movw $fakeHeader, %si\n"
    "  int $0x24\n"
    "  movb $0, %cs:faking\n"
    "  movb %al, %cs:answer\n"
    "  callw Publish\n"
    "  popw %ax\n"
    "  popw %bx\n"
    "  popw %cx\n"
    "  popw %dx\n"
    "  popw %si\n"
    "  popw %di\n"
    "  popw %bp\n"
    "  popw %ds\n"
    "  popw %es\n"
    "  movw $0x53, %ax\n"
    "  jmp FailHookedCall\n");

namespace {

constexpr std::uint8_t kDosInterrupt = 0x21;
constexpr std::uint16_t kLogSegment = 0x40;
constexpr std::uint16_t kLogOffset = 0xF0;
constexpr std::uint16_t kLogSize = 4;
constexpr unsigned kAttributeWord = 2;

// The next hex number of the tail; false when there is none.
bool NextHex(const char*& tail, const char* end, std::uint16_t& value) {
    while (tail < end && *tail == ' ') ++tail;
    if (tail == end) return false;
    value = 0;
    for (; tail < end && *tail != ' '; ++tail) {
        const char c = *tail;
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                 : -1;
        if (digit < 0) return false;
        value = static_cast<std::uint16_t>(value * 16 + digit);
    }
    return true;
}

int WriteLog() {
    char log[kLogSize];
    for (std::uint16_t i = 0; i < kLogSize; ++i)
        log[i] = static_cast<char>(PeekByte(kLogSegment, kLogOffset + i));
    std::uint16_t handle;
    if (!DosCreate("FAKE24.LOG", handle)) return 1;
    const bool written = DosWrite(handle, log, kLogSize);
    DosClose(handle);
    return written ? 0 : 1;
}

}  // namespace

int HelperMain(const char* tail, std::uint8_t tailLength) {
    const char* end = tail + tailLength;
    while (tail < end && *tail == ' ') ++tail;
    if (end - tail >= 3 && tail[0] == 'L' && tail[1] == 'O' && tail[2] == 'G') return WriteLog();

    std::uint16_t ah = 0;
    std::uint16_t attributes = 0;
    if (!NextHex(tail, end, triggerAx) || !NextHex(tail, end, ah) || !NextHex(tail, end, errorCode) ||
        !NextHex(tail, end, attributes) || !NextHex(tail, end, extendedError)) {
        return 2;
    }
    if (!NextHex(tail, end, secondTriggerAx)) secondTriggerAx = triggerAx;
    secondNeedsCx = NextHex(tail, end, secondTriggerCx) ? 1 : 0;
    area = static_cast<std::uint8_t>(ah);
    fakeHeader[kAttributeWord] = attributes;

    asm volatile("callw Publish" : : : "memory");
    HookInterrupt(kDosInterrupt, Hook21, oldVector);
    // The hook lives in the image.
    StayResident();
}
