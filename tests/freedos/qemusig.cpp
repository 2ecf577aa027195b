// QEMUSIG START | END: signals the FreeDOS driver from inside the machine. START writes a byte to QEMU's
// debug console (port E9h), the first line of every case's batch, so that the driver knows the
// boot is over before it looks at the machine; END ends the machine through QEMU's isa-debug-exit
// device (port F4h), the last line, so that the driver knows the batch reached its end.
#include "tests/dos/helper_dos.h"

namespace {

constexpr std::uint8_t kStarted = 'S';
constexpr std::uint8_t kBatchEnded = 0x31;  // QEMU exits with status (31h << 1) | 1

}  // namespace

int HelperMain(const char* tail, std::uint8_t tailLength) {
    const char* end = tail + tailLength;
    while (tail < end && *tail == ' ') ++tail;
    if (tail < end && *tail == 'S') {
        asm volatile("outb %%al, $0xE9" : : "a"(kStarted));
        return 0;
    }
    asm volatile("outb %%al, $0xF4" : : "a"(kBatchEnded));
    return 1;  // only without the device
}
