// The command tail over arbitrary bytes, held against a plain model of the rules:
// - NormaliseCommandTail over a whole area (the input's first 127 bytes, the rest of a shorter input
//   filled with 'l', so that areas without a 0Dh or 00h occur);
// - CommandTail over the host's area, built from program arguments (the input split at its 00h bytes).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "check/command_tail.h"
#include "platform/host/program_start.h"

namespace {

constexpr std::size_t kMaxArguments = 32;
constexpr std::size_t kTailTextCapacity = kCommandTailAreaSize - 1;

// Leading 20h bytes skipped, up to the first 00h or 0Dh, a-z upper-cased, everything else kept.
std::string ModelNormalise(const std::string& area) {
    std::size_t i = 0;
    while (i < area.size() && area[i] == ' ') ++i;
    std::string tail;
    for (; i < area.size() && area[i] != '\0' && area[i] != '\r'; ++i) {
        const char c = area[i];
        tail.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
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
    StartProgram(static_cast<int>(argv.size() - 1), argv.data());
    CommandTailText tail{};
    CommandTail(tail);
    RestoreStartState();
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
