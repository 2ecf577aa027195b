// wordsum: the word sums of files, taken in the given order as one check run takes them, in md5sum's
// line forms; with --check, those files checked against a sums file as md5sum -c checks its own; with
// --tables, the names and sums built into a program of this project. Release engineering uses it to
// make and check the built-in sums. The options are read first, into one record; the run follows.
#include <getopt.h>

#include <cstdio>
#include <cstring>

#include "platform/shared/version_notice.h"
#include "tools/sums_in_child.h"
#include "wordsum/file_reasons.h"
#include "wordsum/name_forms.h"
#include "wordsum/sums_line.h"
#include "wordsum/tables_in_program.h"
#include "wordsum/tool_output.h"
#include "wordsum/wordsum_check.h"

namespace {

void PrintUsage() {
    Print(
        "Usage: wordsum [-b | -t] [--tag] [-z] [FILE]...\n"
        "  or:  wordsum -c [--quiet | --status] [-w] [--strict] [FILE]...\n"
        "  or:  wordsum --tables PROGRAM...\n"
        "Print the word sum of each FILE, in order, as one check run of authen computes\n"
        "it: the files share one read buffer, so a sum can depend on the files before\n"
        "it. Each line holds the signed decimal sum, two blanks and the name as given.\n"
        "With no FILE, or when FILE is -, read standard input.\n"
        "\n"
        "  -b, --binary   mark each name with '*' (SUM *NAME), as md5sum -b does\n"
        "  -c, --check    read sums from the FILEs and check them: each line is\n"
        "                 SUM  NAME, SUM *NAME or WORDSUM (NAME) = SUM, with LF or\n"
        "                 CR LF; empty lines and lines that start with # are skipped;\n"
        "                 the files one FILE lists are summed in its order as one\n"
        "                 run, which stops at a file that cannot be read; each gets\n"
        "                 NAME: OK or NAME: FAILED\n"
        "      --tables   print the names and sums built into each PROGRAM\n"
        "                 (AUTHEN.EXE or the host authen), as lines of a sums file\n"
        "      --tag      print the tagged form, WORDSUM (NAME) = SUM\n"
        "  -t, --text     print the plain form, SUM  NAME (the default)\n"
        "  -z, --zero     end each line with NUL, not newline, and leave names\n"
        "                 unescaped\n"
        "\n"
        "With --check:\n"
        "      --quiet    print only the files that fail\n"
        "      --status   print nothing; the exit status tells\n"
        "      --strict   fail on improperly formatted lines\n"
        "  -w, --warn     name each improperly formatted line\n"
        "\n"
        "  -h, --help     show this help and exit\n"
        "      --version  show the version and exit\n"
        "  --             end the options: every argument after it is a FILE\n"
        "\n"
        "Exit status: 0 when every FILE was summed (with --check: when every listed\n"
        "file matched, and with --strict every line was properly formatted; with\n"
        "--tables: when every PROGRAM holds tables), 1 otherwise.\n"
        "--ignore-missing is not offered: the sums after a missing file are sums of a\n"
        "run that read it.\n");
}

// How a sum line is written: md5sum's forms.
struct LineForm {
    bool tagged = false;  // --tag
    bool binary = false;  // -b: '*' before the name
    bool zero = false;    // -z: NUL ends the line, and the name is written as it is
};

// A name that needs escapes marks its line with a backslash, as md5sum does; with -z nothing is
// escaped.
void PrintSumLine(long sum, const char* name, std::uint16_t nameLength, const LineForm& form) {
    const bool escaped = !form.zero && NameNeedsEscapes(name, nameLength);
    if (escaped) {
        Print("\\");
    }
    if (form.tagged) {
        Print(kSumsLineTag);
        Print(" (");
    } else {
        PrintDecimal(sum);
        Print(form.binary ? " *" : "  ");
    }
    if (escaped) {
        PrintName(name, nameLength);
    } else {
        Print(name, nameLength);
    }
    if (form.tagged) {
        Print(") = ");
        PrintDecimal(sum);
    }
    if (form.zero) {
        Print("\0", 1);
    } else {
        Print("\n");
    }
}

int PrintSums(const char* const names[], int count, const LineForm& form) {
    SumsInChild run(names, count);
    FileSum result;
    for (int i = 0; run.Next(result); ++i) {
        if (result.end == SumEnd::NotStarted) {
            ComplainOfRun("cannot start the sum", std::strerror(result.readError));
            return 1;
        }
        if (result.end != SumEnd::Summed) {
            char reason[sizeof FileSum::report + 32];
            Complain(names[i], FileReason(names[i], result, reason));
            return 1;
        }
        PrintSumLine(result.sum, names[i], static_cast<std::uint16_t>(std::strlen(names[i])), form);
    }
    return 0;
}

int PrintTables(const char* program, const LineForm& form) {
    DecodedTables tables{};
    int error = 0;
    switch (FindProgramTables(program, tables, error)) {
    case TablesSearch::Found: break;
    case TablesSearch::NoTables: Complain(program, "no check tables"); return 1;
    case TablesSearch::NotRead: Complain(program, std::strerror(error)); return 1;
    case TablesSearch::NotStarted: ComplainOfRun("cannot start the decoding", std::strerror(error)); return 1;
    }
    for (int j = 0; j < kMaxCheckedFiles; ++j) {
        PrintSumLine(tables.sums[j], tables.names[j].bytes, tables.names[j].length, form);
    }
    return 0;
}

void PrintVersion() {
    Print("wordsum (AUTHEN) " AUTHEN_VERSION "\n");
    const char* const lines[] = {kCopyrightNotice, kLicenceNotice, kWarrantyNotice[0], kWarrantyNotice[1]};
    for (const char* line : lines) {
        Print(line);
        Print("\n");
    }
}

// What the command line asks for.
struct Options {
    bool check = false;
    bool tables = false;
    bool help = false;
    bool version = false;
    bool marked = false;              // -b, -t or --tag given: the last of them decides the mark
    const char* checkOnly = nullptr;  // the first option given that means something only with --check
    LineForm form;
    CheckOptions checking;
};

enum : int { kTables = 256, kQuiet, kStatus, kStrict, kTag, kVersion, kIgnoreMissing };

constexpr option kOptions[] = {
    {"binary", no_argument, nullptr, 'b'},       {"check", no_argument, nullptr, 'c'},
    {"help", no_argument, nullptr, 'h'},         {"ignore-missing", no_argument, nullptr, kIgnoreMissing},
    {"quiet", no_argument, nullptr, kQuiet},     {"status", no_argument, nullptr, kStatus},
    {"strict", no_argument, nullptr, kStrict},   {"tables", no_argument, nullptr, kTables},
    {"tag", no_argument, nullptr, kTag},         {"text", no_argument, nullptr, 't'},
    {"version", no_argument, nullptr, kVersion}, {"warn", no_argument, nullptr, 'w'},
    {"zero", no_argument, nullptr, 'z'},         {nullptr, 0, nullptr, 0},
};

// Notes a check-only option: --status stays in force whatever follows it, so that a script that
// asked for silence gets it.
void TakeCheckOption(int option, Options& options) {
    CheckOptions& checking = options.checking;
    const char* name = option == kQuiet    ? "--quiet"
                       : option == kStatus ? "--status"
                       : option == kStrict ? "--strict"
                                           : "--warn";
    options.checkOnly = options.checkOnly != nullptr ? options.checkOnly : name;
    switch (option) {
    case kQuiet:
        checking.report = checking.report == CheckReport::None ? checking.report : CheckReport::Failures;
        break;
    case kStatus: checking.report = CheckReport::None; break;
    case kStrict: checking.strict = true; break;
    default: checking.warn = true; break;
    }
}

// An option that is not ours: a long one named as given; a short one may share its argument with
// others. getopt has taken the whole argument `given` only when it moved `optind` on: within a group
// of short options the argument before is another one.
void RefuseUnknownOption(const char* given, bool wholeArgument, int optionCharacter) {
    const char shortOption[] = {'-', static_cast<char>(optionCharacter), '\0'};
    const bool longOption = wholeArgument && std::strncmp(given, "--", 2) == 0;
    Complain(longOption ? given : shortOption, "unknown option (wordsum --help lists them)");
}

// Reads the options into `options`: false when one is not ours, after saying so.
bool ReadOptions(int argc, char** argv, Options& options) {
    opterr = 0;
    for (int before = optind, option = 0;
         (option = getopt_long(argc, argv, "bchtwz", kOptions, nullptr)) != -1; before = optind) {
        switch (option) {
        case 'b':
        case 't':
            // As md5sum: the last of -b and -t counts, and --tag marks as -b does.
            options.form.binary = option == 'b';
            options.marked = true;
            break;
        case 'c': options.check = true; break;
        case 'h': options.help = true; break;
        case 'z': options.form.zero = true; break;
        case kTables: options.tables = true; break;
        case kTag:
            options.form.tagged = true;
            options.form.binary = true;
            options.marked = true;
            break;
        case kVersion: options.version = true; break;
        case kQuiet:
        case kStatus:
        case kStrict:
        case 'w': TakeCheckOption(option, options); break;
        case kIgnoreMissing:
            Complain("--ignore-missing",
                     "not offered: the sums after a missing file are sums of a run that read it");
            return false;
        default: RefuseUnknownOption(argv[optind - 1], optind > before, optopt); return false;
        }
    }
    return true;
}

// A misuse in md5sum's words, and md5sum's pointer to the help.
void RefuseUsage(const char* message) {
    Complain(message);
    std::fputs("Try 'wordsum --help' for more information.\n", stderr);
}

// True when the options do not go together, after saying why, as md5sum does for its own.
bool Misused(const Options& options) {
    char message[80];
    // In md5sum's order, so that a command line with several misuses gets md5sum's answer.
    if (options.form.tagged && !options.form.binary) {
        RefuseUsage("--tag does not support --text mode");
    } else if (options.check && options.form.zero) {
        RefuseUsage("the --zero option is not supported when verifying checksums");
    } else if (options.check && options.form.tagged) {
        RefuseUsage("the --tag option is meaningless when verifying checksums");
    } else if (options.check && options.marked) {
        RefuseUsage("the --binary and --text options are meaningless when verifying checksums");
    } else if (!options.check && options.checkOnly != nullptr) {
        std::snprintf(message, sizeof message, "the %s option is meaningful only when verifying checksums",
                      options.checkOnly);
        RefuseUsage(message);
    } else if (options.check && options.tables) {
        Complain("--check", "--tables", "only one of them at a time");
    } else {
        return false;
    }
    return true;
}

// The run the options ask for, over the operands.
int Run(const Options& options, const char* const* operands, int count) {
    if (options.help) {
        PrintUsage();
        return 0;
    }
    if (options.version) {
        PrintVersion();
        return 0;
    }
    if (Misused(options)) {
        return 1;
    }
    // No operand is standard input, as for cat; a program must be named.
    static const char* const kStandardInputOnly[] = {kStandardInputName};
    if (count == 0 && options.tables) {
        Complain("--tables", "no PROGRAM given (wordsum --help shows how)");
        return 1;
    }
    if (count == 0) {
        operands = kStandardInputOnly;
        count = 1;
    }
    if (!options.check && !options.tables) {
        return PrintSums(operands, count, options.form);
    }
    int status = 0;
    for (int i = 0; i < count; ++i) {
        status |= options.check ? CheckSumsFile(operands[i], options.checking)
                                : PrintTables(operands[i], options.form);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ReadOptions(argc, argv, options)) {
        return FinishOutput(1);
    }
    return FinishOutput(Run(options, argv + optind, argc - optind));
}
