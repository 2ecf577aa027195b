// The DOS interface as the program meets it: the register record that carries a software-interrupt
// request and its answer, the interrupt and service numbers, the error codes, flag bits and standard
// handles. A leaf header, so the file calls, both platforms and the tools name each fact alike.
#pragma once

#include <cstdint>

// Field order is fixed: the DOS target's interrupt stub loads and stores the record by offset.
struct DosRegisters {
    std::int16_t ax;
    std::int16_t bx;
    std::int16_t cx;
    std::int16_t dx;
    std::int16_t bp;
    std::int16_t si;
    std::int16_t di;
    std::int16_t flags;
    std::int16_t ds;
    std::int16_t es;
};

static_assert(sizeof(DosRegisters) == 20, "ten 16-bit fields, no padding");

// A register field as the unsigned word the processor holds, and its two bytes (AL and AH, ...).
constexpr std::uint16_t Word(std::int16_t field) { return static_cast<std::uint16_t>(field); }
constexpr std::uint8_t LowByte(std::int16_t field) { return static_cast<std::uint8_t>(Word(field)); }
constexpr std::uint8_t HighByte(std::int16_t field) { return static_cast<std::uint8_t>(Word(field) >> 8); }

// Flag bits.
inline constexpr std::uint16_t kCarryFlag = 0x0001;
// Bit 1 of the real flags register always reads 1.
inline constexpr std::uint16_t kReservedFlag = 0x0002;
// Only these flag bits (CF, PF, AF, ZF, SF, TF, IF, DF, OF) are loaded from a request.
inline constexpr std::uint16_t kLoadableFlagsMask = 0x0FD5;

inline bool CarrySet(const DosRegisters& result) { return (Word(result.flags) & kCarryFlag) != 0; }

// Our convention, not DOS's: a segment field holding this value leaves that segment register at the
// program's data segment.
inline constexpr std::uint16_t kKeepDataSegment = 0xFFFF;

// Interrupt numbers.
inline constexpr std::uint8_t kDivideErrorInterrupt = 0x00;
inline constexpr std::uint8_t kOverflowInterrupt = 0x04;
inline constexpr std::uint8_t kVideoBiosInterrupt = 0x10;
inline constexpr std::uint8_t kDosInterrupt = 0x21;
inline constexpr std::uint8_t kBreakInterrupt = 0x23;
inline constexpr std::uint8_t kCriticalErrorInterrupt = 0x24;
inline constexpr std::uint8_t kMultiplexInterrupt = 0x2F;

// INT 21h services, by AH.
inline constexpr std::uint8_t kDirectConsoleIo = 0x06;
inline constexpr std::uint8_t kKeyWithoutEcho = 0x07;
inline constexpr std::uint8_t kFlushThenInput = 0x0C;
inline constexpr std::uint8_t kDiskReset = 0x0D;
inline constexpr std::uint8_t kGetCurrentDrive = 0x19;  // AL = the drive, 0 for A:
inline constexpr std::uint8_t kSetVector = 0x25;
inline constexpr std::uint8_t kGetVersion = 0x30;
inline constexpr std::uint8_t kBreakChecking = 0x33;  // AL 0 gets, AL 1 sets from DL
inline constexpr std::uint8_t kGetVector = 0x35;
inline constexpr std::uint8_t kCreateFile = 0x3C;
inline constexpr std::uint8_t kOpenFile = 0x3D;
inline constexpr std::uint8_t kCloseFile = 0x3E;
inline constexpr std::uint8_t kReadFile = 0x3F;
inline constexpr std::uint8_t kWriteFile = 0x40;
inline constexpr std::uint8_t kDeleteFile = 0x41;
inline constexpr std::uint8_t kMoveFilePointer = 0x42;
inline constexpr std::uint8_t kDeviceControl = 0x44;  // AL 0: device information of handle BX
inline constexpr std::uint8_t kResizeBlock = 0x4A;
inline constexpr std::uint8_t kEndProgram = 0x4C;
inline constexpr std::uint8_t kGetExtendedError = 0x59;

// AX for service `service` with AL = `al`.
constexpr std::uint16_t DosFunction(std::uint8_t service, std::uint8_t al = 0) {
    return static_cast<std::uint16_t>(service << 8 | al);
}

// Access modes of 3Dh (AL bits 0-2), origins of 42h (AL).
inline constexpr std::uint8_t kReadAccess = 0;
inline constexpr std::uint8_t kWriteAccess = 1;
inline constexpr std::uint8_t kReadWriteAccess = 2;
inline constexpr std::uint8_t kAccessModeBits = 0x07;
inline constexpr std::uint8_t kFromStart = 0;
inline constexpr std::uint8_t kFromCurrent = 1;
inline constexpr std::uint8_t kFromEnd = 2;

// DOS error codes, in AX with the carry set.
inline constexpr std::int16_t kInvalidFunction = 1;
inline constexpr std::int16_t kFileNotFound = 2;
inline constexpr std::int16_t kPathNotFound = 3;
inline constexpr std::int16_t kNoHandles = 4;
inline constexpr std::int16_t kAccessDenied = 5;
inline constexpr std::int16_t kInvalidHandle = 6;
inline constexpr std::int16_t kArenaDestroyed = 7;
inline constexpr std::int16_t kNotEnoughMemory = 8;
inline constexpr std::int16_t kInvalidAccessCode = 12;
inline constexpr std::int16_t kDiskWriteProtected = 0x13;
inline constexpr std::int16_t kGeneralFailure = 0x1F;
inline constexpr std::int16_t kSharingViolation = 0x20;
inline constexpr std::int16_t kLockViolation = 0x21;
inline constexpr std::int16_t kFileExists = 0x50;
// What a call failed by the critical-error handler returns.
inline constexpr std::int16_t kFailOnCriticalError = 0x53;

// The handles every program starts with.
inline constexpr std::uint16_t kStandardInput = 0;
inline constexpr std::uint16_t kStandardOutput = 1;
inline constexpr std::uint16_t kStandardError = 2;
