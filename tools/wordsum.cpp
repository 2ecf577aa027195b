// wordsum: the word sums of files, taken in the given order as one check run takes them. Release
// engineering uses it to make the built-in sums.
#include <cstdio>
#include <cstring>

#include "platform/data_segment.h"
#include "tools/run_order_sum.h"

namespace {

constexpr std::size_t kNameCapacity = 4096;
// DOS reads the name through DS:DX.
AUTHEN_MODULE_DATA char dosName[kNameCapacity];

void PrintUsage(std::FILE* to) {
    std::fputs("Usage: wordsum FILE...\n"
               "Prints the word sum of each FILE, in order, as one check run computes it: the files\n"
               "share one read buffer, so a sum can depend on the files before it.\n"
               "Each line: the signed decimal sum, two blanks, the name as given.\n",
               to);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintUsage(stdout);
        return 0;
    }
    if (argc < 2) {
        PrintUsage(stderr);
        return 1;
    }
    for (int i = 1; i < argc; ++i) {
        const std::size_t length = std::strlen(argv[i]);
        if (length >= kNameCapacity) {
            std::fprintf(stderr, "wordsum: %s: name too long\n", argv[i]);
            return 1;
        }
        std::memcpy(dosName, argv[i], length + 1);
        std::int16_t handleOrCode = 0;
        if (!OpenForSumming(dosName, handleOrCode)) {
            std::fprintf(stderr, "wordsum: %s: %s\n", argv[i], OpenErrorReason(handleOrCode));
            return 1;
        }
        const std::int32_t sum = SumOpenedFile(handleOrCode);
        std::printf("%ld  %s\n", static_cast<long>(sum), argv[i]);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
