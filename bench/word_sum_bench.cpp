// SumFile's word loop, timed over a file served from memory through the interrupt seam (the sum and
// the call path into it, without the file system or the host layer's read-ahead), and over a file in
// the page cache through the real host layer.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "check/word_sum.h"
#include "dosfile/dos_interface.h"
#include "platform/data_segment.h"
#include "platform/host/data_segment.h"
#include "platform/host/interrupt.h"
#include "tests/memory_file.h"
#include "tools/run_order_sum.h"

namespace {

constexpr std::int16_t kHandle = 5;

MemoryFile served;

void ServeFromMemory(std::uint8_t, const DosRegisters& in, DosRegisters& out) {
    served.ServeRead(in, out, Word(in.cx));
}

// Files of whole pieces and one with a short odd last piece; bytes cycle through 251 values.
void SumFileFromMemory(benchmark::State& state) {
    served.bytes.resize(static_cast<std::size_t>(state.range(0)));
    for (std::size_t i = 0; i < served.bytes.size(); ++i) {
        served.bytes[i] = static_cast<unsigned char>(i % 251);
    }
    const InterruptHandler previous = SetInterruptHandler(ServeFromMemory);
    for (auto _ : state) {
        served.position = 0;
        WordSum = 0;
        SumFile(kHandle);
        benchmark::DoNotOptimize(WordSum);
    }
    SetInterruptHandler(previous);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(SumFileFromMemory)->Arg(1 << 10)->Arg(64 << 10)->Arg((1 << 20) + 3);

// DOS reads the name through DS:DX.
AUTHEN_MODULE_DATA char hostFileName[256];

// A file of the given size in the folder of TMPDIR (else /var/tmp), read once into the page cache
// and then summed as the check run sums it: open, move to the start, SumFile, close.
void SumFileThroughHostLayer(benchmark::State& state) {
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string(folder != nullptr ? folder : "/var/tmp") + "/word_sum_bench-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0 || path.size() >= sizeof hostFileName) {
        state.SkipWithError("cannot make the file");
        return;
    }
    std::vector<unsigned char> chunk(1 << 20);
    for (std::size_t i = 0; i < chunk.size(); ++i) {
        chunk[i] = static_cast<unsigned char>(i * 7 + i / 251);
    }
    for (std::int64_t left = state.range(0); left > 0; left -= static_cast<std::int64_t>(chunk.size())) {
        const auto bytes = static_cast<std::size_t>(std::min<std::int64_t>(left, chunk.size()));
        if (::write(fd, chunk.data(), bytes) != static_cast<ssize_t>(bytes)) {
            state.SkipWithError("cannot write the file");
        }
    }
    ::close(fd);
    std::strcpy(hostFileName, path.c_str());
    for (auto _ : state) {
        std::int16_t handle = 0;
        if (!OpenForSumming(hostFileName, handle)) {
            state.SkipWithError("cannot open the file");
            break;
        }
        benchmark::DoNotOptimize(SumOpenedFile(handle));
    }
    ::unlink(path.c_str());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(SumFileThroughHostLayer)->Arg(4 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
