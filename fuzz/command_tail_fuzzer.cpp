// The command tail over arbitrary bytes, held against a plain model of the rules:
// - NormaliseCommandTail over a whole area (the input's first 127 bytes, the rest of a shorter input
//   filled with 'l', so that areas without a 0Dh or 00h occur);
// - CommandTail over the host's area, built from program arguments (the input split at its 00h bytes).
#include <signal.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "check/command_tail.h"
#include "platform/host/program_start.h"
#include "platform/host/terminal_modes.h"

namespace {

constexpr std::size_t kMaxArguments = 32;
constexpr std::size_t kTailTextCapacity = kCommandTailAreaSize - 1;

// The rule as three passes over a copy: drop the leading blanks, cut at the first end byte, then
// map each small letter to its capital through the two alphabets.
std::string ModelNormalise(const std::string& area) {
    const std::size_t first = area.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    std::string tail = area.substr(first);
    const std::string ends("\0\r", 2);
    tail = tail.substr(0, tail.find_first_of(ends));
    static const std::string small = "abcdefghijklmnopqrstuvwxyz";
    static const std::string capital = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::transform(tail.begin(), tail.end(), tail.begin(), [](char c) {
        const std::size_t letter = small.find(c);
        return letter == std::string::npos ? c : capital[letter];
    });
    return tail;
}

// As a DOS shell lays the arguments out: each after one blank, cut to 126 bytes, then 0Dh.
std::string ModelArea(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) text += " " + argument;
    if (text.size() > kTailTextCapacity) text.resize(kTailTextCapacity);
    return text + "\r";
}

[[noreturn]] void Mismatch(const char* what, const std::string& expected, const std::string& got) {
    std::fprintf(stderr, "%s: expected %zu bytes, got %zu\n", what, expected.size(), got.size());
    std::abort();
}

void CheckArea(const std::uint8_t* data, std::size_t size) {
    char area[kCommandTailAreaSize];
    std::memset(area, 'l', sizeof area);
    std::memcpy(area, data, size < sizeof area ? size : sizeof area);
    CommandTailText tail{};
    NormaliseCommandTail(area, tail);
    const std::string expected = ModelNormalise(std::string(area, sizeof area));
    const std::string got(tail.bytes, tail.length);
    if (got != expected) Mismatch("NormaliseCommandTail", expected, got);
    if (tail.Equals("L") != (expected == "L")) Mismatch("the run mode", expected, got);
}

// StartProgram sets the run's dispositions for good, as the program ends after its run; the fuzzer
// goes on and needs its own back (libFuzzer's SIGALRM timer and SIGINT handler among them).
struct sigaction fuzzerDispositions[NSIG];

void KeepFuzzerDispositions() {
    static bool kept = false;
    for (int number = 1; !kept && number < NSIG; ++number) {
        sigaction(number, nullptr, &fuzzerDispositions[number]);
    }
    kept = true;
}

void RestoreFuzzerDispositions() {
    for (int number = 1; number < NSIG; ++number) {
        if (number != SIGKILL && number != SIGSTOP) {
            sigaction(number, &fuzzerDispositions[number], nullptr);
        }
    }
}

void CheckArguments(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size && arguments.size() <= kMaxArguments; ++i) {
        if (data[i] == 0) {
            arguments.emplace_back();
        } else {
            arguments.back().push_back(static_cast<char>(data[i]));
        }
    }
    if (arguments.size() > kMaxArguments) arguments.pop_back();
    std::vector<char*> argv;
    static char program[] = "authen";
    argv.push_back(program);
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    KeepFuzzerDispositions();
    StartProgram(static_cast<int>(argv.size() - 1), argv.data());
    CommandTailText tail{};
    CommandTail(tail);
    RestoreTerminalModes();
    RestoreFuzzerDispositions();
    const std::string expected = ModelNormalise(ModelArea(arguments));
    const std::string got(tail.bytes, tail.length);
    if (got != expected) Mismatch("CommandTail", expected, got);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckArea(data, size);
    CheckArguments(data, size);
    return 0;
}
