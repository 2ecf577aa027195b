// Run-order word sums for the host tools, made in a child process. The checker's file calls end the
// program with exit code 0 when DOS refuses a move or a read, after writing their report, so a tool
// that summed in its own process could not tell such an end from success: here only a sum that the
// child handed back counts.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t kSumNameCapacity = 4096;

enum class SumEnd : std::uint8_t {
    Summed,     // `sum` holds the file's word sum
    NotOpened,  // DOS refused the open; `openCode` holds its error code
    NotSummed,  // the file opened, but the program ended before its sum came back; `report` holds
                // what the file calls wrote, on one line
};

struct FileSum {
    SumEnd end = SumEnd::NotSummed;
    std::int32_t sum = 0;
    std::int16_t openCode = 0;
    char report[160] = {};
};

// Sums the files named in `names` (each shorter than kSumNameCapacity) in this order, as one check
// run takes them, and stops at the first that is not summed. Fills `results` up to and including that
// file and returns how many entries it filled: `count` when every file was summed.
int SumFilesInChild(const char* const names[], int count, FileSum results[]);
