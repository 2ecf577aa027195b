// LOWMEM PARAGRAPHS: leaves at most PARAGRAPHS of conventional memory free for what the batch runs
// next, as a product that holds the rest would: it takes a block of the largest free one that leaves
// PARAGRAPHS behind it and stays resident, keeping the block. Errorlevel 1 when there is too little
// memory to take any, or no number.
#include "tests/dos/helper_dos.h"

namespace {

constexpr std::uint16_t kAllocate = 0x4800;
constexpr std::uint16_t kAsMuchAsThereIs = 0xFFFF;
constexpr std::uint16_t kArenaHeaderParagraphs = 1;

}  // namespace

int HelperMain(const char* tail, std::uint8_t tailLength) {
    const char* end = tail + tailLength;
    while (tail < end && *tail == ' ') ++tail;
    std::uint16_t left = 0;
    bool number = false;
    for (; tail < end && *tail >= '0' && *tail <= '9'; ++tail, number = true) {
        left = static_cast<std::uint16_t>(left * 10 + (*tail - '0'));
    }
    if (!number) return 1;
    // The refused request names the largest free block in BX.
    std::uint16_t largest = kAsMuchAsThereIs;
    std::uint16_t error = kAllocate;
    asm volatile("int $0x21" : "+a"(error), "+b"(largest) : : "cc", "memory");
    if (largest <= left + kArenaHeaderParagraphs) return 1;
    std::uint16_t taken = static_cast<std::uint16_t>(largest - left - kArenaHeaderParagraphs);
    std::uint16_t segment = kAllocate;
    bool carry = false;
    asm volatile("int $0x21" : "=@ccc"(carry), "+a"(segment), "+b"(taken) : : "memory");
    if (carry) return 1;
    StayResident();
}
