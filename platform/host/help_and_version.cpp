// The host program's usage and version texts, written to standard output through stdio. The usage
// names no support file: the program holds their names only in its tables, as character codes.
#include "platform/host/help_and_version.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "check/check_tables.h"
#include "platform/shared/version_notice.h"

namespace {

// Both the recogniser and the answer compare with this constant, so the accepted spelling and the
// text chosen for it cannot drift apart.
constexpr char kHelpOption[] = "--help";
constexpr char kVersionOption[] = "--version";

constexpr char kUsage[] =
    "Usage: authen [L]\n"
    "       authen --help | --version\n"
    "Verify the support files of Tavrel before the product starts: word-sum each of its five\n"
    "support files in the current directory, in the order built into this program, and compare\n"
    "the sum with the one built in for that file. The screen is cleared first.\n"
    "\n"
    "Modes, chosen by the arguments (joined as a DOS command tail):\n"
    "  L          listing mode (either case): every file gets a line ending in \"... Authenticated\"\n"
    "             or \"... Checksum failed.\"\n"
    "  (other)    launch mode, for no arguments or any others: nothing is shown while files pass;\n"
    "             at the first damaged file the check stops and a notice asks for a fresh copy\n"
    "\n"
    "Result file: 314.159 in the current directory, the verdict the calling product reads:\n"
    "  -1         every file passed, in either mode\n"
    "  0          launch mode stopped at a damaged file\n"
    "  (none)     a file failed in listing mode, or a file could not be opened or read\n"
    "\n"
    "Exit status: 0 at every end; the result file, not the exit status, is the verdict.\n"
    "\n"
    "  --help     show this help and exit (as the only argument)\n"
    "  --version  show the version, the release the sums come from and the sums, and exit (as the\n"
    "             only argument)\n";

// The pieces join at compile time, so AUTHEN_VERSION has to expand to a string literal.
constexpr char kVersion[] = "authen (AUTHEN) " AUTHEN_VERSION "\n";

// The sums as the tables give them at run time, so that what is shown is what a run compares with.
bool WriteReleaseSums() {
    // The answer is given before CheckRun, so the tables are decoded here, ahead of the first read
    // of ExpectedSums or CheckedFiles.
    DecodeTables();
    bool written = std::printf("Release %s, whose sums are built in (run order):\n", kReleaseName) >= 0;
    // Entries count from 1, so the last index is CheckedFileCount itself. A failed write ends the
    // loop.
    for (std::int16_t j = 1; j <= CheckedFileCount && written; ++j) {
        // The precision bounds the name by its stored length, so printing does not depend on a
        // terminating zero.
        written = std::printf("%ld  %.*s\n", static_cast<long>(ExpectedSums[j]), CheckedFiles[j].length,
                              CheckedFiles[j].bytes) >= 0;
    }
    return written;
}

}  // namespace

// The count is tested first, so argv[1] is compared only when it exists: "--help x" gives argc 3
// and is refused without a comparison.
bool AsksForHelpOrVersion(int argc, char** argv) {
    return argc == 2 && (std::strcmp(argv[1], kHelpOption) == 0 || std::strcmp(argv[1], kVersionOption) == 0);
}

// Anything but "--help" gets the version text, so callers ask AsksForHelpOrVersion first, as main
// does.
int AnswerHelpOrVersion(const char* option) {
    bool written = true;
    if (std::strcmp(option, kHelpOption) == 0) {
        written = std::fputs(kUsage, stdout) >= 0;
    } else {
        written = std::fputs(kVersion, stdout) >= 0 && WriteReleaseSums();
        const char* const lines[] = {kCopyrightNotice, kLicenceNotice, kWarrantyNotice[0],
                                     kWarrantyNotice[1]};
        for (const char* line : lines) {
            // fputs adds no line end, hence the fputc. After a failure the remaining lines are
            // skipped.
            written = written && std::fputs(line, stdout) >= 0 && std::fputc('\n', stdout) != EOF;
        }
    }
    // Buffered text may meet its write error, such as a full disk, only at the flush, so success
    // is decided after it. An earlier failure skips the flush, which could otherwise change errno
    // before it is reported.
    if (!written || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "authen: write error: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
