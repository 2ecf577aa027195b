// The command-tail normalisation.
#include "check/command_tail.h"

// Reads the raw tail area into a local buffer, then filters it in one forward pass into the
// caller's string.
void NormaliseCommandTail(const char (&area)[kCommandTailAreaSize], CommandTailText& tail) {
    // The caller's tail may arrive uninitialised, and Append writes at length.
    tail.length = 0;
    std::uint16_t i = 0;
    while (i < kCommandTailAreaSize && area[i] == ' ') {
        ++i;
    }
    for (; i < kCommandTailAreaSize; ++i) {
        char c = area[i];
        if (c == '\0' || c == '\r') {
            break;
        }
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - ('a' - 'A'));
        }
        // Cannot overflow: the tail's capacity equals the area's size.
        tail.Append(c);
    }
}

void CommandTail(CommandTailText& tail) {
    char area[kCommandTailAreaSize];
    ReadCommandTailArea(area);
    NormaliseCommandTail(area, tail);
}
