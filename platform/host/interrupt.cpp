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
    // Registers that a handler leaves alone keep their loaded values, as across a real INT. A handler
    // may read its request after writing its answer, so the two must not be one record.
    if (&result == &loaded) {
        DosRegisters request = loaded;
        currentHandler(number, request, result);
        return;
    }
    result = loaded;
    currentHandler(number, loaded, result);
}

void IssueInterruptRefusingCriticalError(std::uint8_t number, const DosRegisters& loaded, DosRegisters& result) {
    IssueInterrupt(number, loaded, result);
}
