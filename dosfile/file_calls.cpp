// DosOpenFile, DosMoveFilePointer, DosReadFile and DosCloseFile with their failure reports.
#include "dosfile/file_calls.h"

#include "dosfile/call_interrupt.h"
#include "platform/console.h"
#include "platform/data_segment.h"
#include "platform/program_end.h"

namespace {

template <std::uint16_t N>
void WritePiece(const char (&text)[N]) {
    ConsoleWrite(text, N - 1);
}

template <std::uint16_t N>
void WriteLine(const char (&text)[N]) {
    ConsoleWriteLine(text, N - 1);
}

// The name as passed, its final 00h included.
std::uint16_t AsciizLengthWithNul(const char* name) {
    std::uint16_t length = 0;
    while (name[length] != '\0') {
        ++length;
    }
    return length + 1;
}

// The code texts of the move and read reports, by DOS error code 1 to 6.
void WriteCodeTextLine(std::int16_t code) {
    switch (code) {
    case 1: WriteLine("invalid function"); break;
    case 2: WriteLine("file not found"); break;
    case 3: WriteLine("path not found"); break;
    case 4: WriteLine("no handles available"); break;
    case 5: WriteLine("access denied"); break;
    case 6: WriteLine("Invalid handle."); break;
    default: break;
    }
}

// The frame every file call shares: the interrupt number lives in a local set just before the call.
bool IssueDosCall() {
    std::int16_t interruptNumber = kDosInterrupt;
    CallInterrupt(interruptNumber, RequestRegisters, ResultRegisters);
    return !CarrySet(ResultRegisters);
}

constexpr std::int16_t Function(std::uint16_t ah) {
    return static_cast<std::int16_t>(ah << 8);
}

}  // namespace

std::int16_t DosOpenFile(const char* name, const std::int16_t& mode) {
    RequestRegisters.ax = static_cast<std::int16_t>(Function(0x3D) + mode);
    RequestRegisters.ds = static_cast<std::int16_t>(DataSegment());
    RequestRegisters.dx = static_cast<std::int16_t>(DataOffset(name));
    if (IssueDosCall()) {
        return ResultRegisters.ax;
    }
    WritePiece("Wowsers... The file ");
    ConsoleSetForeground(kYellow);
    ConsoleWrite(name, AsciizLengthWithNul(name));
    ConsoleSetForeground(kLightGrey);
    WriteLine("is missing!");
    WriteLine("Sorry, but without this file Tavrel cannot run.");
    WriteLine("Try a fresh copy of Tavrel.");
    EndProgram();
}

void DosMoveFilePointer(const std::int16_t& method, const std::int16_t& handle) {
    RequestRegisters.ax = static_cast<std::int16_t>(Function(0x42) + method);
    RequestRegisters.bx = handle;
    RequestRegisters.cx = 0;
    RequestRegisters.dx = 0;
    if (IssueDosCall()) {
        return;
    }
    WriteLine("DosMoveFilePointer error : ");
    const std::int16_t code = ResultRegisters.ax;
    if (code == 1 || code == 6) {
        WriteCodeTextLine(code);
    }
    EndProgram();
}

std::int16_t DosReadFile(const std::int16_t& handle, const std::int16_t& count, std::int16_t* buffer) {
    RequestRegisters.ax = Function(0x3F);
    RequestRegisters.bx = handle;
    RequestRegisters.cx = count;
    RequestRegisters.ds = static_cast<std::int16_t>(DataSegment());
    RequestRegisters.dx = static_cast<std::int16_t>(DataOffset(buffer));
    if (IssueDosCall()) {
        return ResultRegisters.ax;
    }
    WritePiece("DosReadFile error : ");
    WriteCodeTextLine(ResultRegisters.ax);
    EndProgram();
}

void DosCloseFile(const std::int16_t& handle) {
    RequestRegisters.ax = Function(0x3E);
    RequestRegisters.bx = handle;
    if (IssueDosCall()) {
        return;
    }
    WriteLine("DosCloseFile error : ");
    WriteLine("Invalid handle.");
}
