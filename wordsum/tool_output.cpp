// The output buffer and the messages.
#include "wordsum/tool_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "check/decimal_text.h"
#include "tools/sums_in_child.h"
#include "wordsum/name_forms.h"

namespace {

char buffer[8192];
std::uint32_t held;
int writeError;  // errno of the first failed write; 0 while none failed

void WriteHeld() {
    std::uint32_t written = 0;
    while (written < held && writeError == 0) {
        const ssize_t put = ::write(STDOUT_FILENO, buffer + written, held - written);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            writeError = put < 0 ? errno : EIO;
            break;
        }
        written += static_cast<std::uint32_t>(put);
    }
    // After a failure the rest is dropped: the end reports the failure, not what was lost.
    held = 0;
}

// A message for standard error, written in one piece where it fits.
char message[512];
std::uint32_t messageLength;

void WriteMessage() {
    std::fwrite(message, 1, messageLength, stderr);
    messageLength = 0;
}

void AppendToMessage(const char* bytes, std::uint16_t length) {
    for (std::uint16_t i = 0; i < length; ++i) {
        if (messageLength == sizeof message) {
            WriteMessage();
        }
        message[messageLength++] = bytes[i];
    }
}

void AppendToMessage(const char* text) {
    AppendToMessage(text, static_cast<std::uint16_t>(std::strlen(text)));
}

// How much of a name too long to be summed a message shows: enough to know it by.
constexpr std::size_t kShownNameStart = 64;

void StartMessage(const char* name) {
    FlushOutput();
    AppendToMessage("wordsum: ");
    const std::size_t length = std::strlen(name);
    const bool tooLong = length >= kSumNameCapacity;
    AppendQuotedName(AppendToMessage, name, static_cast<std::uint16_t>(tooLong ? kShownNameStart : length));
    if (tooLong) {
        AppendToMessage("...");
    }
}

}  // namespace

void Print(const char* text, std::uint32_t length) {
    while (length > 0) {
        if (held == sizeof buffer) {
            WriteHeld();
        }
        std::uint32_t piece = sizeof buffer - held;
        if (piece > length) {
            piece = length;
        }
        std::memcpy(buffer + held, text, piece);
        held += piece;
        text += piece;
        length -= piece;
    }
}

void Print(const char* text) { Print(text, static_cast<std::uint32_t>(std::strlen(text))); }

void PrintDecimal(long value) {
    char digits[kDecimalCapacity<long>];
    Print(digits, FormatDecimal(value, digits));
}

bool FlushOutput() {
    WriteHeld();
    return writeError == 0;
}

void PrintName(const char* name, std::uint32_t length) {
    AppendEscapedName([](const char* bytes, std::uint16_t count) { Print(bytes, count); }, name,
                      static_cast<std::uint16_t>(length));
}

void Complain(const char* name, const char* reason) {
    StartMessage(name);
    AppendToMessage(": ");
    AppendToMessage(reason);
    AppendToMessage("\n");
    WriteMessage();
}

void Complain(const char* message) {
    FlushOutput();
    AppendToMessage("wordsum: ");
    AppendToMessage(message);
    AppendToMessage("\n");
    WriteMessage();
}

void Complain(const char* name, const char* detail, const char* reason) {
    StartMessage(name);
    AppendToMessage(": ");
    AppendToMessage(detail);
    AppendToMessage(": ");
    AppendToMessage(reason);
    AppendToMessage("\n");
    WriteMessage();
}

void ComplainOfRun(const char* what, const char* reason) {
    FlushOutput();
    AppendToMessage("wordsum: ");
    AppendToMessage(what);
    AppendToMessage(": ");
    AppendToMessage(reason);
    AppendToMessage("\n");
    WriteMessage();
}

int FinishOutput(int status) {
    if (!FlushOutput()) {
        std::fprintf(stderr, "wordsum: write error: %s\n", std::strerror(writeError));
        return 1;
    }
    return status;
}
