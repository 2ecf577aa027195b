// Run-order word sums for the tools.
#include "tools/run_order_sum.h"

#include "check/word_sum.h"
#include "dosfile/dos_interface.h"
#include "dosfile/file_calls.h"

bool OpenForSumming(const char* name, std::int16_t& handleOrCode) {
    constexpr std::int16_t kForReading = kReadAccess;
    return DosTryOpenFile(name, kForReading, handleOrCode);
}

std::int32_t SumOpenedFile(const std::int16_t& handle) {
    constexpr std::int16_t kFromStartOfFile = kFromStart;
    DosMoveFilePointer(kFromStartOfFile, handle);
    SumFile(handle);
    DosCloseFile(handle);
    const std::int32_t sum = WordSum;
    WordSum = 0;
    return sum;
}

const char* OpenErrorReason(std::int16_t code) {
    // The refusals that are an open's own; for any other code the file calls' text would mislead.
    if (code >= kFileNotFound && code <= kAccessDenied) {
        return FileCallErrorText(code);
    }
    return "refused by DOS";
}
