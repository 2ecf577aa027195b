// The fuzzers' program end. The code under test ends the program through EndProgram or the fatal
// error report; in the fuzzers both jump back to the caller of RunToEnd instead, so that the process
// lives on to the next input.
#pragma once

#include "platform/fatal_error.h"

struct Ending {
    bool ended = false;  // the body ended the program instead of returning
    bool fatal = false;  // through the fatal error report (short or full form)
    FatalMessage message{};
};

// Runs `body(context)`; an end inside it comes back here as the Ending. An end outside RunToEnd
// aborts, which the fuzzer reports.
Ending RunToEnd(void (*body)(void*), void* context);

template <typename Body>
Ending RunToEnd(Body& body) {
    return RunToEnd([](void* context) { (*static_cast<Body*>(context))(); }, &body);
}
