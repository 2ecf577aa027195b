// The check run.
#include "check/check_run.h"

#include "check/check_tables.h"
#include "check/command_tail.h"
#include "check/decimal_text.h"
#include "check/word_sum.h"
#include "dosfile/file_calls.h"
#include "platform/console.h"
#include "platform/fatal_error.h"
#include "platform/program_end.h"
#include "platform/sequential_file.h"

// Decodes the tables, then sums one file at a time and compares the total with its expected sum.
// The two flags below carry the outcome out of the loop: one for a failure while listing, the
// other for a stop at the first mismatch. They pick one of three endings after it.
std::int16_t FailureSeen;
std::int16_t CheckStopped;

namespace {

constexpr std::int16_t kOpenForReading = 0;
constexpr std::int16_t kFromStartOfFile = 0;

bool ListingMode() {
    CommandTailText tail;
    CommandTail(tail);
    return tail.Equals("L");
}

template <std::uint16_t N>
void WriteReportLine(const CheckedFileName& name, const char (&reportText)[N]) {
    ConsoleWrite(name.bytes, name.length);
    ConsoleWriteLine(reportText, N - 1);
}

// The write form of a value: its decimal digits, "-" before a negative one, then CR LF.
void WriteResultFile(std::int16_t value) {
    // For 16 bits the capacity is 4 + 2 = 6, enough for "-32768"; the two extra bytes take CR LF.
    char text[kDecimalCapacity<std::int16_t> + 2];
    std::uint16_t length = FormatDecimal(value, text);
    text[length++] = '\r';
    text[length++] = '\n';
    OpenSequentialFile(kResultFileName);
    WriteSequentialFile(text, length);
    CloseSequentialFile();
}

}  // namespace

void CheckRun() {
    DecodeTables();
    ConsoleClear();
    for (std::int16_t j = 1; j <= CheckedFileCount; ++j) {
        // The 00h counts in the length, so WriteReportLine sends it to the console too.
        if (!CheckedFiles[j].Append('\0')) {
            FatalError(FatalMessage::OutOfStringSpace);
        }
    }

    for (std::int16_t j = 1; j <= CheckedFileCount; ++j) {
        const std::int16_t handle = DosOpenFile(CheckedFiles[j].bytes, kOpenForReading);
        DosMoveFilePointer(kFromStartOfFile, handle);
        SumFile(handle);
        DosCloseFile(handle);
        const bool passes = WordSum == ExpectedSums[j];
        if (ListingMode()) {
            if (passes) {
                WriteReportLine(CheckedFiles[j], "... Authenticated");
            } else {
                WriteReportLine(CheckedFiles[j], "... Checksum failed.");
                FailureSeen = 1;
            }
        } else if (!passes) {
            CheckStopped = 1;
            break;
        }
        // Clears the total so that the next file's sum starts from 0.
        WordSum = 0;
    }

    // A failed listing ends without a result file; a listing that passes goes on to write -1.
    if (FailureSeen != 0) {
        EndProgram();
    }
    if (CheckStopped == 0) {
        WriteResultFile(-1);
        EndProgram();
    }
    for (std::int16_t k = 1; k <= kNoticeLineCount; ++k) {
        ConsoleWriteLine(NoticeLines[k].bytes, NoticeLines[k].length);
    }
    // Reached only after a stop: 0 marks failure, -1 success.
    WriteResultFile(0);
    EndProgram();
}
