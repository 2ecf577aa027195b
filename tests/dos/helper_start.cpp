// Start-up and the few DOS services of the DOSBox test helpers (tiny-model .EXE, CS = DS = ES = SS =
// PSP). The helpers are our own test tools, so they carry no part of the checker's platform beyond
// its far-memory accessors.
#include "tests/dos/helper_dos.h"

extern "C" {
extern char __bss_start[];
extern char __bss_end[];
extern char __stack_top[];
}

int HelperMain(const char* tail, std::uint8_t tailLength);

// The compiler emits calls to these even in freestanding code.
extern "C" void* memset(void* to, int value, std::size_t count) {
    auto* bytes = static_cast<unsigned char*>(to);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(value);
    return to;
}

extern "C" void* memcpy(void* to, const void* from, std::size_t count) {
    auto* out = static_cast<unsigned char*>(to);
    const auto* in = static_cast<const unsigned char*>(from);
    for (std::size_t i = 0; i < count; ++i) out[i] = in[i];
    return to;
}

namespace {

constexpr std::uint16_t kTailLengthOffset = 0x80;
constexpr std::uint16_t kTailOffset = 0x81;

[[noreturn]] void ExitToDos(std::uint8_t code) {
    asm volatile("int $0x21" : : "a"(static_cast<std::uint16_t>(0x4C00 | code)));
    __builtin_unreachable();
}

}  // namespace

extern "C" [[noreturn]] void HelperEntry() {
    for (char* p = __bss_start; p < __bss_end; ++p) *p = 0;
    const auto* psp = reinterpret_cast<const char*>(0);
    const auto tailLength = static_cast<std::uint8_t>(psp[kTailLengthOffset]);
    ExitToDos(static_cast<std::uint8_t>(HelperMain(psp + kTailOffset, tailLength)));
}

// Locals are addressed through ESP, so its upper half must be clear; -m16 code calls with 32-bit
// return addresses.
asm(".section .crt0,\"ax\",@progbits\n"
    ".globl _start\n"
    "_start:\n"
    "  movzwl %sp, %esp\n"
    "  calll HelperEntry\n");

asm(".text\n"
    ".globl FailHookedCall\n"
    "FailHookedCall:\n"
    "  pushw %bp\n"
    "  movw %sp, %bp\n"
    "  orw $1, 6(%bp)\n"
    "  popw %bp\n"
    "  iretw\n");

bool DosOpenForReading(const char* name, std::uint16_t& handle) {
    bool carry;
    std::uint16_t ax = 0x3D00;
    asm volatile("int $0x21" : "=@ccc"(carry), "+a"(ax) : "d"(name) : "memory");
    handle = ax;
    return !carry;
}

std::int32_t DosRead(std::uint16_t handle, void* bytes, std::uint16_t count) {
    bool carry;
    std::uint16_t ax = 0x3F00;
    asm volatile("int $0x21" : "=@ccc"(carry), "+a"(ax) : "b"(handle), "c"(count), "d"(bytes) : "memory");
    return carry ? -1 : ax;
}

bool DosCreate(const char* name, std::uint16_t& handle) {
    bool carry;
    std::uint16_t ax = 0x3C00;
    asm volatile("int $0x21" : "=@ccc"(carry), "+a"(ax) : "c"(0), "d"(name) : "memory");
    handle = ax;
    return !carry;
}

bool DosWrite(std::uint16_t handle, const void* bytes, std::uint16_t count) {
    bool carry;
    std::uint16_t ax = 0x4000;
    asm volatile("int $0x21" : "=@ccc"(carry), "+a"(ax) : "b"(handle), "c"(count), "d"(bytes) : "memory");
    return !carry && ax == count;
}

void DosClose(std::uint16_t handle) {
    std::uint16_t ax = 0x3E00;
    asm volatile("int $0x21" : "+a"(ax) : "b"(handle) : "cc", "memory");
}

void HookInterrupt(std::uint8_t number, void (*handler)(), std::uint16_t (&oldVector)[2]) {
    // AH=35h returns the vector in ES:BX; ES must equal DS again afterwards.
    std::uint16_t offset;
    std::uint16_t segment;
    asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %1\n\tpopw %%es"
                 : "=b"(offset), "=r"(segment)
                 : "a"(static_cast<std::uint16_t>(0x3500 | number))
                 : "memory");
    oldVector[0] = offset;
    oldVector[1] = segment;
    asm volatile("int $0x21"
                 :
                 : "a"(static_cast<std::uint16_t>(0x2500 | number)),
                   "d"(static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(handler)))
                 : "memory");
}

void StayResident() {
    const auto paragraphs =
        static_cast<std::uint16_t>((reinterpret_cast<std::uintptr_t>(__stack_top) + 15) / 16);
    asm volatile("int $0x21" : : "a"(0x3100), "d"(paragraphs));
    __builtin_unreachable();
}
