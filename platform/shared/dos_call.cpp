// The platform's DOS calls: one request record filled from a few registers, one answer record, and
// each policy's own way to issue the interrupt.
#include "platform/shared/dos_call.h"

#include "platform/data_segment.h"
#include "platform/interrupt.h"

namespace {

// The services called here read no BP, SI, DI or flags, which therefore stay zero.
DosRegisters request;
DosRegisters answer;
// The refusing call's answer apart: the check after it may issue a call of its own (the disk reset
// that a write-protect error asks for) before the caller reads the answer.
DosRegisters refusedAnswer;

// Out of line: each policy's call shares it.
[[gnu::noinline]] const DosRegisters& Loaded(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx,
                                             std::uint16_t dx, std::uint16_t segment) {
    request.ax = static_cast<std::int16_t>(ax);
    request.bx = static_cast<std::int16_t>(bx);
    request.cx = static_cast<std::int16_t>(cx);
    request.dx = static_cast<std::int16_t>(dx);
    // Asked after the stores, so that the registers need not be kept across the call.
    const std::uint16_t dataSegment = DataSegment();
    request.ds = static_cast<std::int16_t>(segment == kKeepDataSegment ? dataSegment : segment);
    request.es = static_cast<std::int16_t>(dataSegment);
    return request;
}

}  // namespace

const DosRegisters& ReportingInterruptCall(std::uint8_t number, std::uint16_t ax, std::uint16_t bx,
                                           std::uint16_t cx, std::uint16_t dx, std::uint16_t segment) {
    IssueInterrupt(number, Loaded(ax, bx, cx, dx, segment), answer);
    return answer;
}

const DosRegisters& RawInterruptCall(std::uint8_t number, std::uint16_t ax, std::uint16_t bx,
                                     std::uint16_t cx, std::uint16_t dx, std::uint16_t segment) {
    IssueRawInterrupt(number, Loaded(ax, bx, cx, dx, segment), answer);
    return answer;
}

const DosRegisters& ReportingDosCall(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx) {
    return ReportingInterruptCall(kDosInterrupt, ax, bx, cx, dx);
}

const DosRegisters& RefusingDosCall(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx) {
    IssueInterruptRefusingCriticalError(kDosInterrupt, Loaded(ax, bx, cx, dx, kKeepDataSegment),
                                        refusedAnswer);
    return refusedAnswer;
}

const DosRegisters& RawDosCall(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx) {
    return RawInterruptCall(kDosInterrupt, ax, bx, cx, dx);
}
