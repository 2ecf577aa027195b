// IssueInterrupt on the host: the registers go to the current handler instead of the processor.
#include "platform/interrupt.h"

#include "platform/host/interrupt_handler.h"

namespace {

InterruptHandler currentHandler = HostDosServices;

}  // namespace

InterruptHandler SetInterruptHandler(InterruptHandler handler) {
    InterruptHandler replaced = currentHandler;
    currentHandler = handler;
    return replaced;
}

void IssueInterrupt(std::uint8_t number, const DosRegisters& loaded, DosRegisters& result) {
    // The handler answers into a copy so that it may read its request after writing its answer,
    // and registers that a handler leaves alone keep their loaded values, as across a real INT.
    DosRegisters answer = loaded;
    currentHandler(number, loaded, answer);
    result = answer;
}
