// CallInterrupt and the two shared register records.
#include "dosfile/call_interrupt.h"

#include "platform/data_segment.h"
#include "platform/interrupt.h"

AUTHEN_MODULE_DATA DosRegisters RequestRegisters;
AUTHEN_MODULE_DATA DosRegisters ResultRegisters;

namespace {

std::int16_t LoadedSegment(std::int16_t field) {
    if (static_cast<std::uint16_t>(field) == kKeepDataSegment) {
        return static_cast<std::int16_t>(DataSegment());
    }
    return field;
}

}  // namespace

void CallInterrupt(std::int16_t& number, const DosRegisters& request, DosRegisters& result) {
    const auto pattern = static_cast<std::uint16_t>(number);
    if ((pattern & 0xFF00) != 0) {
        number = -1;
        return;
    }
    // The file calls never set a flag or ask to keep a segment: their request is loaded as it stands,
    // with no copy. That is every call of the check, a thousand for each megabyte read.
    if ((Word(request.flags) & ~kLoadableFlagsMask) == 0 && Word(request.ds) != kKeepDataSegment &&
        Word(request.es) != kKeepDataSegment) {
        IssueInterrupt(static_cast<std::uint8_t>(pattern), request, result);
        return;
    }
    // Field by field: a copy of the whole record would read it in wide pieces, each of which waits
    // until the caller's narrow stores into it have reached the cache.
    const DosRegisters loaded{
        request.ax,
        request.bx,
        request.cx,
        request.dx,
        request.bp,
        request.si,
        request.di,
        static_cast<std::int16_t>(static_cast<std::uint16_t>(request.flags) & kLoadableFlagsMask),
        LoadedSegment(request.ds),
        LoadedSegment(request.es)};
    IssueInterrupt(static_cast<std::uint8_t>(pattern), loaded, result);
}
