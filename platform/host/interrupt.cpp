// IssueInterrupt on the host: the registers go to the current handler instead of the processor.
#include "platform/interrupt.h"

#include "platform/host/interrupt.h"

namespace {

InterruptHandler currentHandler = HostDosServices;

}  // namespace

InterruptHandler SetInterruptHandler(InterruptHandler handler) {
    InterruptHandler replaced = currentHandler;
    currentHandler = handler;
    return replaced;
}

void IssueInterrupt(std::uint8_t number, const DosRegisters& loaded, DosRegisters& result) {
    // A handler fills all ten fields of its answer, so the answer needs no copy of the registers
    // first. It may read its request after writing its answer, so the two must not be one record.
    if (&result == &loaded) {
        const DosRegisters request = loaded;
        currentHandler(number, request, result);
        return;
    }
    currentHandler(number, loaded, result);
}

void IssueInterruptRefusingCriticalError(std::uint8_t number, const DosRegisters& loaded,
                                         DosRegisters& result) {
    IssueInterrupt(number, loaded, result);
}

void IssueRawInterrupt(std::uint8_t number, const DosRegisters& loaded, DosRegisters& result) {
    IssueInterrupt(number, loaded, result);
}
