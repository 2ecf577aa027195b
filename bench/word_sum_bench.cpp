// SumFile's word loop, timed over a file served from memory through the interrupt seam: the sum and
// the call path into it, without the file system or the host layer's read-ahead.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "check/word_sum.h"
#include "dosfile/dos_interface.h"
#include "platform/host/data_section.h"
#include "platform/host/interrupt_handler.h"

namespace {

constexpr std::int16_t kHandle = 5;

std::vector<unsigned char> servedBytes;
std::size_t servedPosition;

// INT 21h 3Fh as DOS answers it: up to CX bytes from the file's position into DS:DX.
void ServeFromMemory(std::uint8_t, const DosRegisters& in, DosRegisters& out) {
    out = in;
    const std::size_t left = servedBytes.size() - servedPosition;
    const std::size_t count = left < Word(in.cx) ? left : Word(in.cx);
    unsigned char* buffer = HostDataSpan(Word(in.ds), Word(in.dx), static_cast<std::uint32_t>(count));
    if (count > 0) {
        std::memcpy(buffer, servedBytes.data() + servedPosition, count);
    }
    servedPosition += count;
    out.ax = static_cast<std::int16_t>(count);
    out.flags = static_cast<std::int16_t>(Word(in.flags) & ~kCarryFlag);
}

// Files of whole pieces and one with a short odd last piece; bytes cycle through 251 values.
void SumFileFromMemory(benchmark::State& state) {
    servedBytes.resize(static_cast<std::size_t>(state.range(0)));
    for (std::size_t i = 0; i < servedBytes.size(); ++i) {
        servedBytes[i] = static_cast<unsigned char>(i % 251);
    }
    const InterruptHandler previous = SetInterruptHandler(ServeFromMemory);
    for (auto _ : state) {
        servedPosition = 0;
        WordSum = 0;
        SumFile(kHandle);
        benchmark::DoNotOptimize(WordSum);
    }
    SetInterruptHandler(previous);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(SumFileFromMemory)->Arg(1 << 10)->Arg(64 << 10)->Arg((1 << 20) + 3);

}  // namespace

BENCHMARK_MAIN();
