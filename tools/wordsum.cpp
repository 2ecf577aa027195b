// wordsum: the word sums of files, taken in the given order as one check run takes them. Release
// engineering uses it to make the built-in sums.
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/run_order_sum.h"
#include "tools/sums_in_child.h"

namespace {

void PrintUsage(std::FILE* to) {
    std::fputs(
        "Usage: wordsum FILE...\n"
        "Prints the word sum of each FILE, in order, as one check run computes it: the files\n"
        "share one read buffer, so a sum can depend on the files before it.\n"
        "Each line: the signed decimal sum, two blanks, the name as given.\n",
        to);
}

}  // namespace

int main(int argc, char** argv) {
    // Help is recognised only as the sole argument: in "wordsum -h a.txt" the word "-h" is summed
    // as a file name.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintUsage(stdout);
        return 0;
    }
    // With no files the usage goes to standard error, which keeps it out of a redirected list of
    // sums.
    if (argc < 2) {
        PrintUsage(stderr);
        return 1;
    }
    // All lengths are checked before the first sum, so a long last name stops the tool with
    // nothing printed. The closing zero needs a byte too: 4095 characters pass, 4096 do not.
    for (int i = 1; i < argc; ++i) {
        if (std::strlen(argv[i]) >= kSumNameCapacity) {
            std::fprintf(stderr, "wordsum: %s: name too long\n", argv[i]);
            return 1;
        }
    }
    const int count = argc - 1;
    std::vector<FileSum> sums(static_cast<std::size_t>(count));
    // One call takes all the names, because a run per file would lose what earlier files left in
    // ReadBuffer and could change the sums.
    const int filled = SumFilesInChild(argv + 1, count, sums.data());
    for (int i = 0; i < filled; ++i) {
        const char* name = argv[i + 1];
        switch (sums[i].end) {
        case SumEnd::Summed: std::printf("%ld  %s\n", static_cast<long>(sums[i].sum), name); break;
        case SumEnd::NotOpened:
            // Sums already printed are flushed first, so they come before the error where both
            // streams share a terminal or file.
            std::fflush(stdout);
            std::fprintf(stderr, "wordsum: %s: %s\n", name, OpenErrorReason(sums[i].openCode));
            return 1;
        case SumEnd::NotSummed:
            std::fflush(stdout);
            std::fprintf(stderr, "wordsum: %s: cannot be summed (%s)\n", name,
                         sums[i].report[0] != '\0' ? sums[i].report : "no report");
            return 1;
        }
    }
    // Buffered sums may reach the disk only at this flush, so its failure has to become exit code
    // 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
