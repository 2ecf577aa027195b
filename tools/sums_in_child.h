// Run-order word sums for the host tools, made in a child process. The checker's file calls end the
// program with exit code 0 when DOS refuses a move or a read, after writing their report, so a tool
// that summed in its own process could not tell such an end from success: here only a sum that the
// child handed back counts. The run holds no descriptor of its own while it sums (the results and the
// report come back through shared memory), so it works with the descriptors md5sum needs: standard
// input, output and error, and the one file being summed.
#pragma once

#include <sys/types.h>

#include <cstdint>

inline constexpr std::uint16_t kSumNameCapacity = 4096;

// The name that stands for standard input.
inline constexpr char kStandardInputName[] = "-";

enum class SumEnd : std::uint8_t {
    Summed,       // `sum` holds the file's word sum
    NotOpened,    // DOS refused the open; `openCode` holds its error code
    NotRead,      // standard input could not be read; `readError` holds the errno
    NameTooLong,  // the name does not fit kSumNameCapacity, so DOS cannot be given it
    NotSummed,    // the file opened, but the program ended before its sum came back; `report` holds
                  // what the file calls wrote, on one line
    NotStarted,   // the child could not be set up or started; `readError` holds the errno
};

struct FileSum {
    SumEnd end = SumEnd::NotSummed;
    std::int32_t sum = 0;
    std::int16_t openCode = 0;
    int readError = 0;
    char report[160] = {};
};

// The ring of results that the child shares with the parent.
struct SharedRecords;

// One run over `names` in a child: the files are summed in this order, as one check run takes them,
// and the run stops at the first that is not summed. The name "-" is standard input, read in pieces
// filled to 1024 bytes, so that it gives the sum of the same bytes in a file. The results come back
// one file at a time, while the child sums on, so a run holds no more than one result.
class SumsInChild {
public:
    // Starts the child; `names` must outlive the run only in the child, which has its own copy.
    SumsInChild(const char* const names[], int count);
    ~SumsInChild();
    SumsInChild(const SumsInChild&) = delete;
    SumsInChild& operator=(const SumsInChild&) = delete;

    // The next file's result: false once every file's result has been given, or after the result of
    // the file at which the run stopped.
    bool Next(FileSum& result);

private:
    void Finish();

    bool WaitForRecord();

    int count_;
    int given_ = 0;
    bool stopped_ = false;
    int startError_ = 0;  // errno of a run that could not start
    pid_t child_ = -1;
    SharedRecords* records_ = nullptr;  // shared with the child
    const char* report_ = nullptr;      // the child's standard output, as the parent sees it
};

// The whole run at once: fills `results` up to and including the file at which the run stopped and
// returns how many entries it filled (`count` when every file was summed).
int SumFilesInChild(const char* const names[], int count, FileSum results[]);

// Why `result`, a file that was not summed, was not: the reason in wordsum's and the build's messages
// ("file not found", "name too long", "cannot be summed (REPORT)", ...), written into `text` if need be.
const char* NotSummedReason(const FileSum& result, char (&text)[sizeof FileSum::report + 32]);
