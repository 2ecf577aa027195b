// QEXIT: ends the emulated machine through QEMU's isa-debug-exit device at port F4h, the last line of
// every FreeDOS case's batch, so that the driver knows the batch reached its end.
#include "tests/dos/helper_dos.h"

namespace {

constexpr std::uint8_t kBatchEnded = 0x31;  // QEMU exits with status (31h << 1) | 1

}  // namespace

int HelperMain(const char*, std::uint8_t) {
    asm volatile("outb %%al, $0xF4" : : "a"(kBatchEnded));
    return 1;  // only without the device
}
