// wordsum: the word sums of files, taken in the given order as one check run takes them; with
// --check, those files checked against a sums file; with --tables, the names and sums built into a
// program of this project. Release engineering uses it to make and check the built-in sums.
#include <getopt.h>

#include <cstdio>
#include <cstring>

#include "platform/shared/version_notice.h"
#include "tools/sums_in_child.h"
#include "wordsum/name_forms.h"
#include "wordsum/tables_in_program.h"
#include "wordsum/tool_output.h"
#include "wordsum/wordsum_check.h"

namespace {

void PrintUsage() {
    Print(
        "Usage: wordsum [FILE]...\n"
        "  or:  wordsum -c [--quiet | --status] [FILE]...\n"
        "  or:  wordsum --tables PROGRAM...\n"
        "Print the word sum of each FILE, in order, as one check run of authen computes it: the\n"
        "files share one read buffer, so a sum can depend on the files before it. Each line holds\n"
        "the signed decimal sum, two blanks and the name as given. With no FILE, or when FILE\n"
        "is -, read standard input.\n"
        "\n"
        "  -c, --check    read sums from the FILEs and check them: each line is SUM  NAME, as\n"
        "                 wordsum prints it, with LF or CR LF; the files one FILE names are\n"
        "                 summed in its order as one run; each gets NAME: OK or NAME: FAILED\n"
        "      --tables   print the names and sums built into each PROGRAM (AUTHEN.EXE or the\n"
        "                 host authen), as the lines of a sums file\n"
        "      --quiet    with --check: print only the files that fail\n"
        "      --status   with --check: print nothing; the exit status tells\n"
        "  -h, --help     show this help and exit\n"
        "      --version  show the version and exit\n"
        "  --             end the options: every argument after it is a FILE\n"
        "\n"
        "Exit status: 0 when every FILE was summed (with --check: and matched its sum, with\n"
        "--tables: every PROGRAM holds tables), 1 otherwise.\n");
}

enum class Mode : unsigned char { Sums, Check, Tables };

// A name that needs escapes marks its line with a backslash, as md5sum does.
void PrintSumLine(long sum, const char* name, std::uint16_t nameLength) {
    if (NameNeedsEscapes(name, nameLength)) {
        Print("\\");
    }
    PrintDecimal(sum);
    Print("  ");
    PrintName(name, nameLength);
    Print("\n");
}

int PrintSums(const char* const names[], int count) {
    SumsInChild run(names, count);
    FileSum result;
    for (int i = 0; run.Next(result); ++i) {
        if (result.end == SumEnd::NotStarted) {
            ComplainOfRun("cannot start the sum", std::strerror(result.readError));
            return 1;
        }
        if (result.end != SumEnd::Summed) {
            char reason[sizeof FileSum::report + 32];
            Complain(names[i], NotSummedReason(result, reason));
            return 1;
        }
        PrintSumLine(result.sum, names[i], static_cast<std::uint16_t>(std::strlen(names[i])));
    }
    return 0;
}

int PrintTables(const char* program) {
    DecodedTables tables{};
    int error = 0;
    switch (FindProgramTables(program, tables, error)) {
    case TablesSearch::Found: break;
    case TablesSearch::NoTables: Complain(program, "no check tables"); return 1;
    case TablesSearch::NotRead: Complain(program, std::strerror(error)); return 1;
    case TablesSearch::NotStarted: ComplainOfRun("cannot start the decoding", std::strerror(error)); return 1;
    }
    for (int j = 0; j < kMaxCheckedFiles; ++j) {
        PrintSumLine(tables.sums[j], tables.names[j].bytes, tables.names[j].length);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    enum : int { kTables = 256, kQuiet, kStatus, kVersion };
    static const option kOptions[] = {
        {"check", no_argument, nullptr, 'c'},
        {"tables", no_argument, nullptr, kTables},
        {"quiet", no_argument, nullptr, kQuiet},
        {"status", no_argument, nullptr, kStatus},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, kVersion},
        {nullptr, 0, nullptr, 0},
    };
    Mode mode = Mode::Sums;
    bool tables = false;
    bool check = false;
    CheckReport report = CheckReport::Every;
    bool help = false;
    bool version = false;
    opterr = 0;
    for (int option = 0; (option = getopt_long(argc, argv, "ch", kOptions, nullptr)) != -1;) {
        switch (option) {
        case 'c': check = true; break;
        case kTables: tables = true; break;
        case kQuiet: report = report == CheckReport::None ? report : CheckReport::Failures; break;
        case kStatus: report = CheckReport::None; break;
        case 'h': help = true; break;
        case kVersion: version = true; break;
        default: {
            // A long option is named as given; a short one may share its argument with others.
            const char* given = argv[optind - 1];
            const char shortOption[] = {'-', static_cast<char>(optopt), '\0'};
            const bool longOption = std::strncmp(given, "--", 2) == 0;
            Complain(longOption ? given : shortOption, "unknown option (wordsum --help lists them)");
            return FinishOutput(1);
        }
        }
    }
    if (help || version) {
        if (help) {
            PrintUsage();
        } else {
            Print("wordsum (AUTHEN) " AUTHEN_VERSION "\n");
            const char* const lines[] = {kCopyrightNotice, kLicenceNotice, kWarrantyNotice[0],
                                         kWarrantyNotice[1]};
            for (const char* line : lines) {
                Print(line);
                Print("\n");
            }
        }
        return FinishOutput(0);
    }
    if (check && tables) {
        Complain("--check", "--tables", "only one of them at a time");
        return FinishOutput(1);
    }
    if (report != CheckReport::Every && !check) {
        Complain(report == CheckReport::None ? "--status" : "--quiet", "only with --check");
        return FinishOutput(1);
    }
    mode = check ? Mode::Check : tables ? Mode::Tables : Mode::Sums;
    // No operand is standard input, as for cat; a program must be named.
    static const char* const kStandardInputOnly[] = {kStandardInputName};
    const char* const* operands = argv + optind;
    int count = argc - optind;
    if (count == 0 && mode == Mode::Tables) {
        Complain("--tables", "no PROGRAM given (wordsum --help shows how)");
        return FinishOutput(1);
    }
    if (count == 0) {
        operands = kStandardInputOnly;
        count = 1;
    }
    int status = 0;
    switch (mode) {
    case Mode::Sums: status = PrintSums(operands, count); break;
    case Mode::Check:
        for (int i = 0; i < count; ++i) {
            status |= CheckSumsFile(operands[i], report);
        }
        break;
    case Mode::Tables:
        for (int i = 0; i < count; ++i) {
            status |= PrintTables(operands[i]);
        }
        break;
    }
    return FinishOutput(status);
}
