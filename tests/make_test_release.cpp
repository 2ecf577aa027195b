// make_test_release DIR: writes the five support files of the test release, named in mixed case
// (tests/test_release_names.h). Their sizes make the carry-over rules matter: the first file (1029
// bytes) takes its last high byte from its own first piece, and the fourth (401 = 4m + 1 bytes) from
// the third, read before it in the same run.
#include <cstdio>
#include <string>

#include "tests/test_release_names.h"

namespace {

struct TestFile {
    unsigned size;
    unsigned start;
};

// In run order.
constexpr TestFile kFiles[kCheckedFileNameCount] = {{1029, 17}, {768, 53}, {700, 101}, {401, 149}, {3, 211}};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: make_test_release DIR\n", stderr);
        return 1;
    }
    for (int j = 0; j < kCheckedFileNameCount; ++j) {
        const TestFile& file = kFiles[j];
        const std::string path = std::string(argv[1]) + "/" + kDiskNames[j];
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr) {
            std::perror(path.c_str());
            return 1;
        }
        // Bytes cycle through 251 values so that a misplaced byte changes the sum.
        for (unsigned i = 0; i < file.size; ++i)
            std::fputc(static_cast<int>((file.start + i * 7) % 251), out);
        if (std::fclose(out) != 0) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
