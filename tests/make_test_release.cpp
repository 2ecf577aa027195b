// make_test_release DIR: writes the five support files of the test release. Their sizes make the
// carry-over rules matter: PELLIX.EXE (1029 bytes) takes its last high byte from its own first piece,
// and TOUR1.BAS (401 = 4m + 1 bytes) from CORE.pal, read before it in the same run.
#include <cstdio>
#include <string>

namespace {

struct TestFile {
    const char* name;
    unsigned size;
    unsigned start;
};

// Stored in mixed case, as a user's copy might be: the checker must find them all the same.
constexpr TestFile kFiles[] = {
    {"pellix.exe", 1029, 17}, {"STOCK.PAL", 768, 53}, {"Core.pal", 700, 101},
    {"TOUR1.BAS", 401, 149},  {"tour2.bas", 3, 211},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: make_test_release DIR\n", stderr);
        return 1;
    }
    for (const TestFile& file : kFiles) {
        const std::string path = std::string(argv[1]) + "/" + file.name;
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
