// A scripted interrupt handler for tests: records every request, answers from a script, can fail one
// chosen call with a chosen code, and hands everything else to a fallback (the host DOS layer).
#pragma once

#include <cstdint>
#include <vector>

#include "dosfile/dos_interface.h"
#include "platform/host/interrupt.h"

struct ScriptedCall {
    std::uint8_t number;
    DosRegisters in;
    DosRegisters out;
};

struct ScriptedAnswer {
    bool carry = false;
    std::int16_t ax = 0;
    // Stored at DS:DX of the request before the handler returns (a read's bytes).
    std::vector<std::uint8_t> bytes;
};

// Installs itself as the interrupt handler while it lives; one at a time. A forked child inherits
// the script, so it serves for runs that end the program too.
class ScriptedDos {
public:
    ScriptedDos();
    ~ScriptedDos();
    ScriptedDos(const ScriptedDos&) = delete;
    ScriptedDos& operator=(const ScriptedDos&) = delete;

    // Queues an answer: each call takes the oldest queued answer while any are left. Registers other
    // than AX and the carry flag come back as they went in.
    void Answer(ScriptedAnswer answer);

    // Fails the `n`-th call (from 1) with carry set and AX = `code`; with `function` given, only
    // calls with that AH are counted. Queued answers come first.
    void FailCall(int n, std::int16_t code, int function = -1);

    // What answers the calls that neither the queue nor FailCall takes (HostDosServices at first).
    void SetFallback(InterruptHandler fallback);

    const std::vector<ScriptedCall>& Calls() const;
};
