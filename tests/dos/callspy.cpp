// CALLSPY: watches the INT 21h calls of the next program from a resident hook, for what no file or
// screen shows: the state it sets Ctrl-Break checking to, the INT 24h vector at its 4Ch, the time
// between its last output before the key prompt and the prompt's key wait; and acts within them as
// DOSBox itself never would: a read the disk refuses, another program's output to the screen, a
// processor fault at a known place.
//
//   CALLSPY [R [N]] [T] [Z|V]  stays resident and watches; with R the first read (3Fh) of a file
//                    handle (5 or more) fails with error N (decimal, 5 when not given) without a
//                    critical error, as a read a disk refuses; with T each open for reading (3D00h)
//                    first writes '*' through the BIOS teletype (INT 10h AH=0Eh) at the BIOS cursor,
//                    as another resident program writing to the screen would; with Z the first open
//                    for reading raises a divide error (INT 00h) in the hook, with V an overflow (INTO,
//                    INT 04h), as a fault in the program at a place CALLSPY.LOG gives.
//   CALLSPY LOG      writes CALLSPY.LOG (layout below) from the resident copy, which the INT 21h
//                    vector still leads to.
//   CALLSPY ROWS N   sets the BIOS row count (0040:0084h) to N rows, or the column count (0040:004Ah)
//   CALLSPY COLS N   to N columns, as an adapter with another text mode would, and ends.
//   CALLSPY KEYS     writes KEYS.LOG: the characters that INT 21h AH=06h (DL=FFh) still gives, eight
//                    at most; a key read by halves leaves its second byte there.
//
// CALLSPY.LOG, 24 bytes: DL of the first AX=3301h (FFh when none came); the INT 24h vector at the
// first 4Ch as offset, segment; the vector now (the parent's, once the program has ended); the BIOS
// tick count at the last output through AH=06h before the first AH=0Ch, and at that 0Ch; then flags:
// bit 0 3301h seen, bit 1 4Ch seen, bit 2 0Ch seen; a byte 00h; then the places, as offset and
// segment, that Z's divide error and V's overflow report: the DIV itself, and the instruction after
// INTO.
#include "tests/dos/helper_dos.h"

extern "C" {
void SpyHook21();
void SpyDividePlace();
void SpyOverflowPlace();
// The hook's state, in the image so that the hook finds it through CS and CALLSPY LOG through the
// vector's segment.
std::uint8_t breakDl = 0xFF;
std::uint16_t endVector24[2];
std::uint16_t outputTick;
std::uint16_t waitTick;
std::uint8_t seen;
std::uint8_t readsToFail;
std::uint16_t readError = 5;
std::uint8_t teletypeAtOpen;
std::uint8_t faultAtOpen;       // 'Z' or 'V'
std::uint16_t spyOldVector[2];  // offset, segment
}

asm(".text\n"
    "SpyTick:\n"  // AX = the BIOS tick count's low word
    "  pushw %ds\n"
    "  movw $0x40, %ax\n"
    "  movw %ax, %ds\n"
    "  movw 0x6C, %ax\n"
    "  popw %ds\n"
    "  retw\n"
    "SpyHook21:\n"
    "  cmpw $0x3301, %ax\n"
    "  jne 1f\n"
    "  testb $1, %cs:seen\n"
    "  jnz 9f\n"
    "  orb $1, %cs:seen\n"
    "  movb %dl, %cs:breakDl\n"
    "  jmp 9f\n"
    "1:\n"
    "  cmpb $0x4C, %ah\n"
    "  jne 2f\n"
    "  testb $2, %cs:seen\n"
    "  jnz 9f\n"
    "  orb $2, %cs:seen\n"
    "  pushw %ds\n"
    "  pushw %ax\n"
    "  xorw %ax, %ax\n"
    "  movw %ax, %ds\n"
    "  movw 0x90, %ax\n"
    "  movw %ax, %cs:endVector24\n"
    "  movw 0x92, %ax\n"
    "  movw %ax, %cs:endVector24+2\n"
    "  popw %ax\n"
    "  popw %ds\n"
    "  jmp 9f\n"
    "2:\n"
    "  cmpb $0x06, %ah\n"
    "  jne 3f\n"
    "  cmpb $0xFF, %dl\n"
    "  je 9f\n"
    "  testb $4, %cs:seen\n"
    "  jnz 9f\n"
    "  pushw %ax\n"
    "  callw SpyTick\n"
    "  movw %ax, %cs:outputTick\n"
    "  popw %ax\n"
    "  jmp 9f\n"
    "3:\n"
    "  cmpb $0x0C, %ah\n"
    "  jne 4f\n"
    "  testb $4, %cs:seen\n"
    "  jnz 9f\n"
    "  orb $4, %cs:seen\n"
    "  pushw %ax\n"
    "  callw SpyTick\n"
    "  movw %ax, %cs:waitTick\n"
    "  popw %ax\n"
    "  jmp 9f\n"
    "4:\n"
    "  cmpw $0x3D00, %ax\n"
    "  jne 5f\n"
    "  cmpb $0x56, %cs:faultAtOpen\n"
    "  je 7f\n"
    "  cmpb $0x5A, %cs:faultAtOpen\n"
    "  jne 6f\n"
    "  xorb %cl, %cl\n"
    "SpyDividePlace:\n"
    "  divb %cl\n"
    "7:\n"
    "  movb $0x7F, %cl\n"
    "  incb %cl\n"
    "  into\n"
    "SpyOverflowPlace:\n"
    "6:\n"
    "  cmpb $0, %cs:teletypeAtOpen\n"
    "  je 9f\n"
    "  pushw %ax\n"
    "  pushw %bx\n"
    "  movw $0x0E2A, %ax\n"  // '*' on page 0
    "  movw $0x0007, %bx\n"
    "  int $0x10\n"
    "  popw %bx\n"
    "  popw %ax\n"
    "  jmp 9f\n"
    "5:\n"
    "  cmpb $0x3F, %ah\n"
    "  jne 9f\n"
    "  cmpb $0, %cs:readsToFail\n"
    "  je 9f\n"
    "  cmpw $5, %bx\n"
    "  jb 9f\n"
    "  decb %cs:readsToFail\n"
    "  movw %cs:readError, %ax\n"
    "  jmp FailHookedCall\n"
    "9:\n"
    "  ljmpw *%cs:spyOldVector\n");

namespace {

constexpr std::uint8_t kDosInterrupt = 0x21;
constexpr std::uint16_t kColumns = 0x4A;
constexpr std::uint16_t kLastRow = 0x84;
constexpr std::uint16_t kMostKeys = 8;

std::uint16_t Offset(const void* address) {
    return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(address));
}

bool WriteFile(const char* name, const void* bytes, std::uint16_t count) {
    std::uint16_t handle;
    if (!DosCreate(name, handle)) return false;
    const bool written = DosWrite(handle, bytes, count);
    DosClose(handle);
    return written;
}

// Whether the tail at `tail` starts with `word`; if so, `tail` moves past it and the blanks after it.
bool Take(const char*& tail, const char* end, const char* word) {
    const char* at = tail;
    for (; *word != 0; ++word, ++at) {
        if (at == end || *at != *word) return false;
    }
    for (tail = at; tail < end && *tail == ' ';) ++tail;
    return true;
}

// The decimal number at `tail`, or `absent` when there is none; `tail` moves past it and its blanks.
std::uint16_t TakeNumber(const char*& tail, const char* end, std::uint16_t absent) {
    if (tail == end || *tail < '0' || *tail > '9') return absent;
    std::uint16_t value = 0;
    for (; tail < end && *tail >= '0' && *tail <= '9'; ++tail)
        value = static_cast<std::uint16_t>(value * 10 + (*tail - '0'));
    while (tail < end && *tail == ' ') ++tail;
    return value;
}

// The resident copy's state, found through the INT 21h vector: its image is this one.
int WriteLog() {
    const std::uint16_t resident = PeekWord(0, 4 * kDosInterrupt + 2);
    const auto byte = [resident](const void* variable, std::uint16_t at = 0) {
        return PeekByte(resident, static_cast<std::uint16_t>(Offset(variable) + at));
    };
    std::uint8_t log[24] = {};
    log[0] = byte(&breakDl);
    for (std::uint16_t i = 0; i < 4; ++i) {
        log[1 + i] = byte(endVector24, i);
        log[5 + i] = PeekByte(0, static_cast<std::uint16_t>(0x90 + i));
    }
    for (std::uint16_t i = 0; i < 2; ++i) {
        log[9 + i] = byte(&outputTick, i);
        log[11 + i] = byte(&waitTick, i);
    }
    log[13] = byte(&seen);
    const std::uint16_t places[] = {Offset(reinterpret_cast<const void*>(SpyDividePlace)), resident,
                                    Offset(reinterpret_cast<const void*>(SpyOverflowPlace)), resident};
    for (std::uint16_t i = 0; i < 4; ++i) {
        log[16 + 2 * i] = static_cast<std::uint8_t>(places[i]);
        log[17 + 2 * i] = static_cast<std::uint8_t>(places[i] >> 8);
    }
    return WriteFile("CALLSPY.LOG", log, sizeof(log)) ? 0 : 1;
}

int WriteKeys() {
    char keys[kMostKeys];
    std::uint16_t count = 0;
    while (count < kMostKeys) {
        bool none;
        std::uint16_t ax = 0x0600;
        asm volatile("int $0x21" : "=@ccz"(none), "+a"(ax) : "d"(0xFF) : "cc");
        if (none) break;
        keys[count++] = static_cast<char>(ax);
    }
    return WriteFile("KEYS.LOG", keys, count) ? 0 : 1;
}

}  // namespace

int HelperMain(const char* tail, std::uint8_t tailLength) {
    const char* end = tail + tailLength;
    while (tail < end && *tail == ' ') ++tail;
    if (Take(tail, end, "LOG")) return WriteLog();
    if (Take(tail, end, "KEYS")) return WriteKeys();
    if (Take(tail, end, "ROWS")) {
        const std::uint16_t rows = TakeNumber(tail, end, 25);
        asm volatile("movw %0, %%fs\n\tmovb %1, %%fs:(%2)"
                     :
                     : "r"(kBiosDataSegment), "q"(static_cast<std::uint8_t>(rows - 1)), "b"(kLastRow)
                     : "memory");
        return 0;
    }
    if (Take(tail, end, "COLS")) {
        PokeWord(kBiosDataSegment, kColumns, TakeNumber(tail, end, 80));
        return 0;
    }
    if (Take(tail, end, "R")) {
        readsToFail = 1;
        readError = TakeNumber(tail, end, readError);
    }
    if (Take(tail, end, "T")) teletypeAtOpen = 1;
    if (Take(tail, end, "Z")) faultAtOpen = 'Z';
    if (Take(tail, end, "V")) faultAtOpen = 'V';
    HookInterrupt(kDosInterrupt, SpyHook21, spyOldVector);
    // The hook lives in the image.
    StayResident();
}
