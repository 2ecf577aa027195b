// EndProgram and the fatal error report for the fuzzers: a jump back into RunToEnd.
#include "fuzz/program_end_stub.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "platform/program_end.h"

namespace {

std::jmp_buf* endTarget = nullptr;
Ending ending;

[[noreturn]] void JumpBack(bool fatal, FatalMessage message) {
    if (endTarget == nullptr) {
        std::fputs("the program ended outside RunToEnd\n", stderr);
        std::abort();
    }
    ending.ended = true;
    ending.fatal = fatal;
    ending.message = message;
    std::longjmp(*endTarget, 1);
}

}  // namespace

Ending RunToEnd(void (*body)(void*), void* context) {
    std::jmp_buf target;
    ending = Ending{};
    // Nothing with a destructor lives in the frames between here and an end.
    if (setjmp(target) == 0) {
        endTarget = &target;
        body(context);
    }
    endTarget = nullptr;
    return ending;
}

void EndProgram() { JumpBack(false, FatalMessage{}); }

void FatalError(FatalMessage message) { JumpBack(true, message); }

void FatalErrorShort(FatalMessage message) { JumpBack(true, message); }
