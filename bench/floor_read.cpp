// floor_read FILE: reads FILE to its end with pread, 256 KiB at a time, and does nothing with the
// bytes: the floor of any program that reads a file through the page cache in blocks of that size.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr std::size_t kBlockBytes = 256 * 1024;
alignas(4096) unsigned char block[kBlockBytes];

}  // namespace

int main(int argc, char** argv) {
    const int fd = argc == 2 ? ::open(argv[1], O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) {
        std::fprintf(stderr, "usage: floor_read FILE (a file that can be read)\n");
        return 1;
    }
    off_t position = 0;
    ssize_t got;
    while ((got = ::pread(fd, block, kBlockBytes, position)) > 0) {
        position += got;
    }
    return got < 0 ? 1 : 0;
}
