// Run-order word sums for the tools.
#include "tools/run_order_sum.h"

#include "check/word_sum.h"
#include "dosfile/file_calls.h"
#include "platform/data_segment.h"
#include "platform/interrupt.h"

bool OpenForSumming(const char* name, std::int16_t& handleOrCode) {
    DosRegisters request{};
    DosRegisters result{};
    request.ax = 0x3D00;  // open, read access
    request.ds = static_cast<std::int16_t>(DataSegment());
    request.es = request.ds;
    request.dx = static_cast<std::int16_t>(DataOffset(name));
    IssueInterrupt(0x21, request, result);
    handleOrCode = result.ax;
    return !CarrySet(result);
}

std::int32_t SumOpenedFile(const std::int16_t& handle) {
    constexpr std::int16_t kFromStartOfFile = 0;
    DosMoveFilePointer(kFromStartOfFile, handle);
    SumFile(handle);
    DosCloseFile(handle);
    const std::int32_t sum = WordSum;
    WordSum = 0;
    return sum;
}

const char* OpenErrorReason(std::int16_t code) {
    switch (code) {
    case 2: return "file not found";
    case 3: return "path not found";
    case 4: return "no handles available";
    case 5: return "access denied";
    default: return "refused by DOS";
    }
}
