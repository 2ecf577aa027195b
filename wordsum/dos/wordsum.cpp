// WORDSUM.EXE FILE...: the word sums of files, taken in the given order as one check run takes them,
// one line each on standard output: the signed decimal sum, two blanks, the name as given.
// WORDSUM.EXE -c [-w] [--strict] FILE...: the files each sums FILE lists, checked against its sums as
// one run, with md5sum -c's forms and words. `--` ends the options.
// WORDSUM.EXE /? or --help: the usage, the version, the copyright and the licence.
#include <cstdint>

#include "check/decimal_text.h"
#include "check/word_sum.h"
#include "dosfile/dos_interface.h"
#include "dosfile/file_calls.h"
#include "platform/command_tail_area.h"
#include "platform/data_segment.h"
#include "platform/dos/dos_main.h"
#include "platform/program_end.h"
#include "platform/shared/version_notice.h"
#include "tools/run_order_sum.h"
#include "wordsum/check_texts.h"
#include "wordsum/name_forms.h"
#include "wordsum/sums_line.h"

namespace {

constexpr std::uint8_t kFailed = 1;

// An output line: a name's escaped or quoted form makes it longer than the name; what would pass
// the end is left out, and the line end always has its place.
constexpr std::uint16_t kLineCapacity = 512;

char tail[kCommandTailAreaSize];
std::uint16_t tailPosition;
// DOS reads the name through DS:DX.
AUTHEN_MODULE_DATA char dosName[kCommandTailAreaSize + 1];
// DOS reads the line through DS:DX.
AUTHEN_MODULE_DATA char line[kLineCapacity];
std::uint16_t lineLength;
// DOS reads into these and, for the name that ends a line, through DS:DX.
// One byte more than a sums line, so that a CR after the longest one still fits.
AUTHEN_MODULE_DATA char sumsLine[kSumsLineCapacity + 1];
AUTHEN_MODULE_DATA std::int16_t sumsByte;

void AppendBytes(const char* bytes, std::uint16_t length) {
    for (std::uint16_t i = 0; i < length && lineLength < kLineCapacity; ++i) {
        line[lineLength++] = bytes[i];
    }
}

std::uint16_t LengthOf(const char* text) {
    std::uint16_t length = 0;
    while (text[length] != '\0') {
        ++length;
    }
    return length;
}

void Append(const char* text) { AppendBytes(text, LengthOf(text)); }

// A name on a sum or verdict line; a name that needs escapes marks the line with a backslash, which
// the caller has put first when the line starts with the sum.
void AppendName(const char* name) { AppendEscapedName(AppendBytes, name, LengthOf(name)); }

void AppendLineMark(const char* name) {
    if (NameNeedsEscapes(name, LengthOf(name))) {
        Append("\\");
    }
}

void AppendDecimal(std::int32_t value) {
    char text[kDecimalCapacity<std::int32_t>];
    AppendBytes(text, FormatDecimal(value, text));
}

void WriteLine(std::int16_t handle) {
    if (lineLength > kLineCapacity - 2) {
        lineLength = kLineCapacity - 2;
    }
    Append("\r\n");
    DosTryWriteFile(handle, static_cast<std::int16_t>(lineLength), line);
    lineLength = 0;
}

// "wordsum: NAME: " on the line, for a message on standard error.
void AppendMessageStart(const char* name) {
    Append("wordsum: ");
    AppendQuotedName(AppendBytes, name, LengthOf(name));
    Append(": ");
}

// "wordsum: NAME: REASON" on standard error; without a name, REASON ends the line begun already.
void Complain(const char* name, const char* reason) {
    if (name != nullptr) {
        AppendMessageStart(name);
    }
    Append(reason);
    WriteLine(kStandardError);
}

// DOS ends the tail with 0Dh.
bool TailEndsAt(std::uint16_t position) { return position >= kCommandTailAreaSize || tail[position] == '\r'; }

// The next word of the tail into dosName, ended by 00h; false when the tail has none left. The copy
// is bounded by the tail's area alone: a word that fills it must fit with its 00h.
static_assert(sizeof dosName >= kCommandTailAreaSize + 1, "the longest word of the tail and its 00h");
bool NextWord() {
    tailPosition =
        static_cast<std::uint16_t>(AfterBlanks(tail + tailPosition, tail + kCommandTailAreaSize) - tail);
    std::uint16_t nameLength = 0;
    while (!TailEndsAt(tailPosition) && !IsBlankOrTab(tail[tailPosition])) {
        dosName[nameLength++] = tail[tailPosition++];
    }
    dosName[nameLength] = '\0';
    return nameLength != 0;
}

bool WordIs(const char* text) {
    std::uint16_t i = 0;
    while (text[i] != '\0' && dosName[i] == text[i]) {
        ++i;
    }
    return text[i] == dosName[i];
}

// What the options ask for.
bool checking;
bool warnOfLines;   // -w, --warn
bool strictLines;   // --strict
bool optionsEnded;  // after "--"

bool IsOption() { return !optionsEnded && dosName[0] == '-' && dosName[1] != '\0'; }

// The next word of the tail that is not an option, into dosName; false when none is left.
bool NextOperand() {
    while (NextWord()) {
        if (!IsOption()) {
            return true;
        }
        optionsEnded = WordIs("--");
    }
    return false;
}

// Opens the file named in `name` for reading, or says why not on standard error.
bool OpenOrComplain(const char* name, std::int16_t& handle) {
    if (OpenForSumming(name, handle)) {
        return true;
    }
    Complain(name, OpenErrorReason(handle));
    return false;
}

// The next line of the sums file `handle` into sumsLine, its line end (LF or CR LF) taken off; false
// at the end of the file. A line longer than any sums line is kept short and marked `tooLong`, so
// that it is refused.
bool ReadSumsLine(const std::int16_t& handle, std::uint16_t& length, bool& tooLong) {
    constexpr std::int16_t kOneByte = 1;
    length = 0;
    tooLong = false;
    bool any = false;
    while (DosReadFile(handle, kOneByte, &sumsByte) == 1) {
        any = true;
        const char byte = static_cast<char>(sumsByte);
        if (byte == '\n') {
            break;
        }
        if (length < sizeof sumsLine) {
            sumsLine[length++] = byte;
        } else {
            tooLong = true;
        }
    }
    if (length > 0 && sumsLine[length - 1] == '\r' && !tooLong) {
        --length;
    }
    return any;
}

void WriteVerdict(const char* name, const char* verdict) {
    AppendLineMark(name);
    AppendName(name);
    Append(verdict);
    WriteLine(kStandardOutput);
}

void StartWarning() {
    Append("wordsum: ");
    Append(kWarningText);
}

// "wordsum: WARNING: COUNT WORDS" on standard error, when the count is not 0.
void WarnOfCount(std::int32_t count, const CountedWords& words) {
    if (count > 0) {
        StartWarning();
        AppendDecimal(count);
        Append(count == 1 ? words.one : words.more);
        WriteLine(kStandardError);
    }
}

// Checks the sums file named in dosName as one run, from a read buffer as a run starts it, in one pass
// as the host wordsum checks it: empty lines and comments are skipped; an improperly formatted line is
// counted (and named with -w); after a file that cannot be opened the run stops, and the lines after
// it are still counted. True when the check passed.
bool CheckSumsFile() {
    std::int16_t sumsHandle = 0;
    if (!OpenOrComplain(dosName, sumsHandle)) {
        return false;
    }
    for (std::int16_t& word : ReadBuffer) {
        word = 0;
    }
    std::int32_t lineNumber = 0;
    std::int32_t listed = 0;
    std::int32_t mismatched = 0;
    std::int32_t improper = 0;
    std::int32_t unchecked = 0;
    bool stopped = false;
    std::uint16_t sumsLineLength = 0;
    bool tooLong = false;
    while (ReadSumsLine(sumsHandle, sumsLineLength, tooLong)) {
        ++lineNumber;
        std::int32_t expected = 0;
        char* name = nullptr;
        char* nameEnd = nullptr;
        const SumsLineKind kind = ParseSumsLine(sumsLine, sumsLine + sumsLineLength, expected, name, nameEnd);
        if (kind == SumsLineKind::Skipped) {
            continue;
        }
        if (tooLong || kind == SumsLineKind::Improper) {
            ++improper;
            if (warnOfLines) {
                AppendMessageStart(dosName);
                AppendDecimal(lineNumber);
                Append(": ");
                Complain(nullptr, kImproperLineText);
            }
            continue;
        }
        ++listed;
        if (stopped) {
            ++unchecked;
            continue;
        }
        *nameEnd = '\0';
        std::int16_t fileHandle = 0;
        if (!OpenOrComplain(name, fileHandle)) {
            // Later sums would depend on the bytes this file left in the read buffer: the run stops.
            stopped = true;
            WriteVerdict(name, ": FAILED open or read");
            continue;
        }
        const bool matched = SumOpenedFile(fileHandle) == expected;
        mismatched += matched ? 0 : 1;
        WriteVerdict(name, matched ? ": OK" : ": FAILED");
    }
    DosCloseFile(sumsHandle);
    if (listed == 0) {
        Complain(dosName, kNoProperLinesText);
        return false;
    }
    WarnOfCount(improper, kImproperLines);
    if (stopped) {
        StartWarning();
        Append(kUnreadFileText);
        WriteLine(kStandardError);
    }
    if (unchecked > 0) {
        StartWarning();
        Append(kRunStoppedText);
        AppendDecimal(unchecked);
        Append(kUncheckedText);
        WriteLine(kStandardError);
    }
    WarnOfCount(mismatched, kMismatches);
    return mismatched == 0 && !stopped && !(strictLines && improper > 0);
}

// The usage, then the version, copyright and licence lines: 8 lines, which a screen shows whole, also
// after a command without a FILE. The warranty lines that the host's --version adds do not fit the
// program's size limit; the manual carries them.
constexpr const char* kUsageLines[] = {
    "Usage: WORDSUM [--] FILE...  or  WORDSUM -c [-w] [--strict] [--] SUMFILE...",
    "Run order: files share a read buffer, so a sum depends on the files before it.",
    "-c: errorlevel 0 if every listed file matches, else 1; a file that cannot be",
    "read stops the run. -w names bad lines; --strict fails them; -- ends options.",
    "/? or --help shows this.",
    "WORDSUM (AUTHEN) " AUTHEN_VERSION,
    kCopyrightNotice,
    kLicenceNotice,
};

void WriteUsage(std::int16_t handle) {
    for (const char* usageLine : kUsageLines) {
        Append(usageLine);
        WriteLine(handle);
    }
}

// Reads every option of the tail, up to "--": the usage asked for ends the program here, as does an
// option it does not know; the operands are read again afterwards.
void ReadOptions() {
    while (NextWord() && !WordIs("--")) {
        if (WordIs("/?") || WordIs("--help")) {
            WriteUsage(kStandardOutput);
            EndProgramWithExitCode(0);
        }
        if (!IsOption()) {
            continue;
        }
        if (WordIs("-c")) {
            checking = true;
        } else if (WordIs("-w") || WordIs("--warn")) {
            warnOfLines = true;
        } else if (WordIs("--strict")) {
            strictLines = true;
        } else {
            Complain(dosName, "unknown option");
            EndProgramWithExitCode(kFailed);
        }
    }
    tailPosition = 0;
}

}  // namespace

void DosMain() {
    ReadCommandTailArea(tail);
    ReadOptions();
    if (!NextOperand()) {
        WriteUsage(kStandardError);
        EndProgramWithExitCode(kFailed);
    }
    if (checking) {
        bool allMatched = true;
        do {
            allMatched = CheckSumsFile() && allMatched;
        } while (NextOperand());
        EndProgramWithExitCode(allMatched ? 0 : kFailed);
    }
    do {
        std::int16_t handle = 0;
        if (!OpenOrComplain(dosName, handle)) {
            EndProgramWithExitCode(kFailed);
        }
        AppendLineMark(dosName);
        AppendDecimal(SumOpenedFile(handle));
        Append("  ");
        AppendName(dosName);
        WriteLine(kStandardOutput);
    } while (NextOperand());
    EndProgramWithExitCode(0);
}
