// VERDICT.EXE: AUTHEN's verdict in 314.159 as an errorlevel, for a batch file that cannot read a file.
// 2 when the file holds exactly "-1" CR LF (every file intact), 1 when it holds exactly "0" CR LF
// (launch mode stopped at a damaged file), 0 for everything else: no file, a file that cannot be read,
// any other contents. A verifier that never ran (too little memory for it) leaves no file behind a
// caller that removed it first, so it reads as 0, never as intact.
#include <cstdint>

#include "check/byte_string.h"
#include "check/check_run.h"
#include "platform/command_tail_area.h"
#include "platform/data_segment.h"
#include "platform/dos/dos_main.h"
#include "platform/program_end.h"
#include "platform/shared/dos_call.h"

namespace {

constexpr std::uint8_t kNoVerdict = 0;
constexpr std::uint8_t kDamaged = 1;
constexpr std::uint8_t kIntact = 2;

constexpr char kIntactText[] = "-1\r\n";
constexpr char kDamagedText[] = "0\r\n";
// One byte more than the longest verdict, so that a longer file is told apart.
constexpr std::uint16_t kReadBytes = sizeof kIntactText;

constexpr char kUsage[] =
    "Usage: VERDICT\r\n"
    "Sets the errorlevel from AUTHEN's 314.159 in the current directory:\r\n"
    "2 intact (-1), 1 damaged (0), 0 not verified (no file, or other contents).\r\n"
    "Remove 314.159 before AUTHEN runs: a run that never started leaves none.\r\n";

char tail[kCommandTailAreaSize];
char fileName[sizeof kResultFileName];
ByteString<kReadBytes> contents;

bool Accepted(const DosRegisters& answer) { return !CarrySet(answer); }

// A critical error (a drive not ready) is one more refusal here: no verdict, and no report that a
// batch file would have to answer.
std::uint8_t ReadVerdict() {
    for (std::uint16_t i = 0; i < sizeof kResultFileName; ++i) {
        fileName[i] = kResultFileName[i];
    }
    const DosRegisters& opened = RefusingDosCall(DosFunction(kOpenFile, 0), 0, 0, DataOffset(fileName));
    if (!Accepted(opened)) {
        return kNoVerdict;
    }
    const auto handle = static_cast<std::uint16_t>(opened.ax);
    const DosRegisters& read =
        RefusingDosCall(DosFunction(kReadFile), handle, kReadBytes, DataOffset(contents.bytes));
    const bool readAll = Accepted(read);
    contents.length = readAll ? static_cast<std::uint16_t>(read.ax) : 0;
    RefusingDosCall(DosFunction(kCloseFile), handle);
    if (readAll && contents.Equals(kIntactText)) {
        return kIntact;
    }
    if (readAll && contents.Equals(kDamagedText)) {
        return kDamaged;
    }
    return kNoVerdict;
}

void Write(std::uint16_t handle, const char* text, std::uint16_t length) {
    RefusingDosCall(DosFunction(kWriteFile), handle, length, DataOffset(text));
}

}  // namespace

void DosMain() {
    ReadCommandTailArea(tail);
    std::uint16_t first = 0;
    while (first < kCommandTailAreaSize && (tail[first] == ' ' || tail[first] == '\t')) {
        ++first;
    }
    if (first < kCommandTailAreaSize && tail[first] != '\r') {
        // Any word at all: the usage, on standard output when asked for, and never a verdict.
        const bool asked = first + 1 < kCommandTailAreaSize && tail[first] == '/' && tail[first + 1] == '?';
        Write(asked ? kStandardOutput : kStandardError, kUsage, sizeof kUsage - 1);
        EndProgramWithExitCode(kNoVerdict);
    }
    EndProgramWithExitCode(ReadVerdict());
}
