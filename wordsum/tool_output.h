// wordsum's output: standard output held in a buffer of its own and written with write(2), so that
// the first write error is kept with its errno to be reported at the end; and its messages on
// standard error, each after what standard output holds so far, so the two keep their order.
#pragma once

#include <cstdint>

// Appends `text` (or `length` bytes of it) to standard output.
void Print(const char* text);
void Print(const char* text, std::uint32_t length);
// Appends the signed decimal form of `value`.
void PrintDecimal(long value);
// Appends the name in the escaped form of a sum or verdict line (name_forms.h); the line's leading
// backslash is the caller's, as it comes before the sum.
void PrintName(const char* name, std::uint32_t length);

// Writes what the buffer holds. True when every write so far has succeeded.
bool FlushOutput();

// "wordsum: " and the parts, each followed by the next after ": ", as one line on standard error; the
// first part, which names a file or what was given, quoted for the shell (name_forms.h), and shown by
// its first bytes and "..." when it is longer than any name that can be summed.
void Complain(const char* name, const char* reason);
// "wordsum: " and `message` as it is, for a message that names no file.
void Complain(const char* message);
void Complain(const char* name, const char* detail, const char* reason);
// "wordsum: WHAT: REASON" for a failure of wordsum's own that is no file's: WHAT as it is.
void ComplainOfRun(const char* what, const char* reason);

// Flushes standard output; after a write error there, says "wordsum: write error: REASON" and returns
// 1. Otherwise returns `status`.
int FinishOutput(int status);
