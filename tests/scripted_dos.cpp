// The scripted handler's state lives at namespace level: the handler is a plain function pointer.
#include "tests/scripted_dos.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <utility>

#include "platform/host/data_segment.h"

namespace {

// Requests reach ScriptedHandler while a ScriptedDos lives, and the single Script object carries
// the settings made through that class to the handler and the recorded calls back. A request goes
// to the queue first, then to the counted failure, then to the fallback, and is recorded once one
// of them has answered.
struct Script {
    bool installed = false;
    InterruptHandler replaced = nullptr;
    InterruptHandler fallback = HostDosServices;
    std::deque<ScriptedAnswer> answers;
    std::vector<ScriptedCall> calls;
    int failAt = 0;
    std::int16_t failCode = 0;
    int failFunction = -1;
    int counted = 0;
};

Script script;

void Reply(const DosRegisters& in, bool carry, std::int16_t ax, DosRegisters& out) {
    out = in;
    out.ax = ax;
    const auto flags = static_cast<std::uint16_t>(in.flags);
    out.flags = static_cast<std::int16_t>(carry ? (flags | kCarryFlag) : (flags & ~kCarryFlag));
}

// Only calls that find the queue empty are counted. The match is exact, so one call fails: with
// failAt 2 the counts 1 and 3 pass on to the fallback.
bool CountedFailure(const DosRegisters& in) {
    if (script.failAt <= 0) {
        return false;
    }
    // Without the unsigned cast, an AX of 8000h or above would shift to a negative number and
    // match no AH.
    const int function = static_cast<std::uint16_t>(in.ax) >> 8;
    if (script.failFunction >= 0 && function != script.failFunction) {
        return false;
    }
    return ++script.counted == script.failAt;
}

void ScriptedHandler(std::uint8_t number, const DosRegisters& in, DosRegisters& out) {
    // Should `in` and `out` be one object, the copy still holds the registers as they came in for
    // the record.
    const DosRegisters request = in;
    if (!script.answers.empty()) {
        const ScriptedAnswer answer = script.answers.front();
        script.answers.pop_front();
        if (!answer.bytes.empty()) {
            const auto offset = static_cast<std::uint16_t>(request.dx);
            const auto segment = static_cast<std::uint16_t>(request.ds);
            unsigned char* start =
                HostDataSpan(segment, offset, static_cast<std::uint32_t>(answer.bytes.size()));
            if (start == nullptr) {
                std::abort();  // a script that writes outside the data segment is a broken test
            }
            std::memcpy(start, answer.bytes.data(), answer.bytes.size());
        }
        Reply(request, answer.carry, answer.ax, out);
    } else if (CountedFailure(request)) {
        Reply(request, true, script.failCode, out);
    } else {
        script.fallback(number, request, out);
    }
    // A call whose fallback ends the process never gets here and is not recorded.
    script.calls.push_back({number, request, out});
}

}  // namespace

ScriptedDos::ScriptedDos() {
    if (script.installed) {
        std::abort();
    }
    script = Script{};
    script.installed = true;
    script.replaced = SetInterruptHandler(ScriptedHandler);
}

ScriptedDos::~ScriptedDos() {
    // Must precede the reset, which clears `replaced`.
    SetInterruptHandler(script.replaced);
    script = Script{};
}

void ScriptedDos::Answer(ScriptedAnswer answer) { script.answers.push_back(std::move(answer)); }

void ScriptedDos::FailCall(int n, std::int16_t code, int function) {
    script.failAt = n;
    script.failCode = code;
    script.failFunction = function;
    // Counting restarts here, so `n` is relative to this call.
    script.counted = 0;
}

void ScriptedDos::SetFallback(InterruptHandler fallback) { script.fallback = fallback; }

const std::vector<ScriptedCall>& ScriptedDos::Calls() const { return script.calls; }
