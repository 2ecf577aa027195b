// DosOpenFile, DosMoveFilePointer, DosReadFile and DosCloseFile with their failure reports, and the
// open and write without one.
#include "dosfile/file_calls.h"

#include "dosfile/call_interrupt.h"
#include "platform/console.h"
#include "platform/data_segment.h"
#include "platform/program_end.h"

namespace {

template <std::uint16_t N>
void WritePiece(const char (&text)[N]) {
    // N counts the literal's closing 00h, so N - 1 leaves it off the screen: a one-character
    // literal has N = 2 and writes 1 byte.
    ConsoleWrite(text, N - 1);
}

template <std::uint16_t N>
void WriteLine(const char (&text)[N]) {
    ConsoleWriteLine(text, N - 1);
}

// The texts in code order from 1 on, each ended by 00h: one block, with no table of pointers beside
// it, keeps the DOS program small.
constexpr char kErrorCodeTexts[] =
    "invalid function\0"
    "file not found\0"
    "path not found\0"
    "no handles available\0"
    "access denied\0"
    "Invalid handle.";
// Must name the code of the last text in the block: FileCallErrorText uses it as the bound that
// keeps its walk inside the array.
constexpr std::int16_t kLastCodeWithText = kInvalidHandle;

std::uint16_t TextLength(const char* text) {
    std::uint16_t length = 0;
    while (text[length] != '\0') {
        ++length;
    }
    return length;
}

void WriteCodeTextLine(std::int16_t code) {
    // A code without a text writes nothing, not even an empty line, so the report then ends at its
    // heading.
    if (const char* text = FileCallErrorText(code)) {
        ConsoleWriteLine(text, TextLength(text));
    }
}

// The frame every file call shares: the interrupt number lives in a local set just before the call.
bool IssueDosCall() {
    // CallInterrupt takes the number by reference and can overwrite it with -1, so each call
    // starts from a fresh variable.
    std::int16_t interruptNumber = kDosInterrupt;
    CallInterrupt(interruptNumber, RequestRegisters, ResultRegisters);
    return !CarrySet(ResultRegisters);
}

// Both opens' request, built into each, so that the checker's own open stays one function.
[[gnu::always_inline]] inline bool IssueOpen(const char* name, std::int16_t mode) {
    // The mode lands in AL by addition: mode 2 gives 3D02h. It has to stay within 0 to 255, or it
    // would change the service number in AH.
    RequestRegisters.ax = static_cast<std::int16_t>(DosFunction(kOpenFile) + mode);
    RequestRegisters.ds = static_cast<std::int16_t>(DataSegment());
    RequestRegisters.dx = static_cast<std::int16_t>(DataOffset(name));
    return IssueDosCall();
}

}  // namespace

const char* FileCallErrorText(std::int16_t code) {
    // Without this check a code above 6 would walk past the end of the block, and one below 1
    // would get the first text.
    if (code < kInvalidFunction || code > kLastCodeWithText) {
        return nullptr;
    }
    const char* text = kErrorCodeTexts;
    // Steps over one text and its 00h per code below the wanted one: code 3 skips 17 bytes, then
    // 15, and lands at offset 32 on "path not found".
    for (std::int16_t skipped = kInvalidFunction; skipped < code; ++skipped) {
        text += TextLength(text) + 1;
    }
    return text;
}

bool DosTryOpenFile(const char* name, const std::int16_t& mode, std::int16_t& handleOrCode) {
    const bool opened = IssueOpen(name, mode);
    // AX carries the handle or the error code. It is copied out at once because the next file call
    // overwrites ResultRegisters.
    handleOrCode = ResultRegisters.ax;
    return opened;
}

std::int16_t DosOpenFile(const char* name, const std::int16_t& mode) {
    if (IssueOpen(name, mode)) {
        return ResultRegisters.ax;
    }
    WritePiece("Wowsers... The file ");
    ConsoleSetForeground(kYellow);
    // The name as passed, its final 00h included.
    ConsoleWrite(name, static_cast<std::uint16_t>(TextLength(name) + 1));
    ConsoleSetForeground(kLightGrey);
    WriteLine("is missing!");
    WriteLine("Sorry, but without this file Tavrel cannot run.");
    WriteLine("Try a fresh copy of Tavrel.");
    EndProgram();
}

void DosMoveFilePointer(const std::int16_t& method, const std::int16_t& handle) {
    RequestRegisters.ax = static_cast<std::int16_t>(DosFunction(kMoveFilePointer) + method);
    RequestRegisters.bx = handle;
    // CX:DX is the 32-bit distance. Both halves are cleared since the shared record still holds an
    // earlier call's values, after a read its byte count and buffer offset.
    RequestRegisters.cx = 0;
    RequestRegisters.dx = 0;
    if (IssueDosCall()) {
        return;
    }
    WriteLine("DosMoveFilePointer error : ");
    const std::int16_t code = ResultRegisters.ax;
    if (code == kInvalidFunction || code == kInvalidHandle) {
        WriteCodeTextLine(code);
    }
    EndProgram();
}

std::int16_t DosReadFile(const std::int16_t& handle, const std::int16_t& count, std::int16_t* buffer) {
    RequestRegisters.ax = static_cast<std::int16_t>(DosFunction(kReadFile));
    RequestRegisters.bx = handle;
    RequestRegisters.cx = count;
    RequestRegisters.ds = static_cast<std::int16_t>(DataSegment());
    RequestRegisters.dx = static_cast<std::int16_t>(DataOffset(buffer));
    if (IssueDosCall()) {
        // A count of 0 also comes back here: the end of the file leaves the carry clear and is no
        // failure.
        return ResultRegisters.ax;
    }
    WritePiece("DosReadFile error : ");
    WriteCodeTextLine(ResultRegisters.ax);
    EndProgram();
}

bool DosTryWriteFile(const std::int16_t& handle, const std::int16_t& count, const char* buffer) {
    RequestRegisters.ax = static_cast<std::int16_t>(DosFunction(kWriteFile));
    RequestRegisters.bx = handle;
    RequestRegisters.cx = count;
    RequestRegisters.ds = static_cast<std::int16_t>(DataSegment());
    RequestRegisters.dx = static_cast<std::int16_t>(DataOffset(buffer));
    // After true, ResultRegisters.ax still holds the number of bytes written, until the next call.
    return IssueDosCall();
}

void DosCloseFile(const std::int16_t& handle) {
    RequestRegisters.ax = static_cast<std::int16_t>(DosFunction(kCloseFile));
    RequestRegisters.bx = handle;
    if (IssueDosCall()) {
        return;
    }
    WriteLine("DosCloseFile error : ");
    // The second line is the fixed text of code 6, whatever AX holds.
    WriteCodeTextLine(kInvalidHandle);
}
