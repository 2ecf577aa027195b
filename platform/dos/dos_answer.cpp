// InterruptAnswer and DosAnswer: one request record filled from a few registers, one answer record.
#include "platform/dos/dos_answer.h"

#include "platform/data_segment.h"

namespace {

// Static storage starts at zero, and InterruptAnswer assigns just AX to DX, DS and ES; that is how
// BP, SI, DI and the flags go out as zero.
DosRegisters request;
DosRegisters answer;

}  // namespace

const DosRegisters& InterruptAnswer(std::uint8_t number, std::uint16_t ax, std::uint16_t bx, std::uint16_t cx,
                                    std::uint16_t dx, std::uint16_t segment, IssueFunction issue) {
    const std::uint16_t dataSegment = DataSegment();
    // The fields are signed: AX 3D00h stays positive, but ADAD goes in as a negative number with
    // the same bits, so compare as unsigned.
    request.ax = static_cast<std::int16_t>(ax);
    request.bx = static_cast<std::int16_t>(bx);
    request.cx = static_cast<std::int16_t>(cx);
    request.dx = static_cast<std::int16_t>(dx);
    request.ds = static_cast<std::int16_t>(segment == kKeepDataSegment ? dataSegment : segment);
    request.es = static_cast<std::int16_t>(dataSegment);
    issue(number, request, answer);
    return answer;
}

const DosRegisters& DosAnswer(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx) {
    return InterruptAnswer(kDosInterrupt, ax, bx, cx, dx);
}

// Shares both records with DosAnswer, so a raw call also overwrites an answer still held from
// there.
const DosRegisters& RawDosAnswer(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx) {
    return InterruptAnswer(kDosInterrupt, ax, bx, cx, dx, kKeepDataSegment, IssueRawInterrupt);
}
