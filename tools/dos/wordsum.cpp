// WORDSUM.EXE FILE...: the word sums of files, taken in the given order as one check run takes them,
// one line each on standard output: the signed decimal sum, two blanks, the name as given.
#include <cstdint>

#include "dosfile/dos_interface.h"
#include "dosfile/file_calls.h"
#include "platform/command_tail_area.h"
#include "platform/data_segment.h"
#include "platform/dos/dos_main.h"
#include "platform/program_end.h"
#include "tools/run_order_sum.h"

namespace {

constexpr std::uint8_t kFailed = 1;

constexpr std::uint16_t kLineCapacity = 192;

char tail[kCommandTailAreaSize];
// DOS reads the name through DS:DX.
AUTHEN_MODULE_DATA char dosName[kCommandTailAreaSize + 1];
// DOS reads the line through DS:DX.
AUTHEN_MODULE_DATA char line[kLineCapacity];
std::uint16_t lineLength;

void Append(const char* text) {
    while (*text != '\0' && lineLength < kLineCapacity) {
        line[lineLength++] = *text++;
    }
}

void AppendDecimal(std::int32_t value) {
    auto magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) {
        Append("-");
        magnitude = 0u - magnitude;
    }
    char digits[11];
    std::uint16_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0 && lineLength < kLineCapacity) {
        line[lineLength++] = digits[--count];
    }
}

void WriteLine(std::int16_t handle) {
    Append("\r\n");
    DosTryWriteFile(handle, static_cast<std::int16_t>(lineLength), line);
    lineLength = 0;
}

bool IsBlank(char byte) { return byte == ' ' || byte == '\t'; }

// DOS ends the tail with 0Dh.
bool TailEndsAt(std::uint16_t position) { return position >= kCommandTailAreaSize || tail[position] == '\r'; }

}  // namespace

void DosMain() {
    ReadCommandTailArea(tail);
    std::uint16_t position = 0;
    bool anyName = false;
    while (true) {
        while (!TailEndsAt(position) && IsBlank(tail[position])) {
            ++position;
        }
        if (TailEndsAt(position)) {
            break;
        }
        std::uint16_t nameLength = 0;
        while (!TailEndsAt(position) && !IsBlank(tail[position])) {
            dosName[nameLength++] = tail[position++];
        }
        if (nameLength == 0) {
            break;
        }
        dosName[nameLength] = '\0';
        anyName = true;

        std::int16_t handleOrCode = 0;
        if (!OpenForSumming(dosName, handleOrCode)) {
            Append("wordsum: ");
            Append(dosName);
            Append(": ");
            Append(OpenErrorReason(handleOrCode));
            WriteLine(kStandardError);
            EndProgramWithExitCode(kFailed);
        }
        AppendDecimal(SumOpenedFile(handleOrCode));
        Append("  ");
        Append(dosName);
        WriteLine(kStandardOutput);
    }
    if (!anyName) {
        Append("Usage: WORDSUM FILE...");
        WriteLine(kStandardError);
        EndProgramWithExitCode(kFailed);
    }
    EndProgram();
}
