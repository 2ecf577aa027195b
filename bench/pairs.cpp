// pairs: times two commands side by side as whole processes. A pair is one run of each, A first, then
// B; each run is timed from fork to the end of wait4, with standard output (and input) on /dev/null.
// Prints one line: the medians of A's and B's wall times, the median, lowest and highest of the
// pairs' ratios A/B, and the median of each command's peak memory (the kernel counts resident pages
// in batches, so one run's figure can be off by a hundred KiB or so). A run's peak also counts this
// program's own memory before the exec, so pairs itself stays a small C-like program, about as large
// as any dynamically linked one.
//   pairs [-n PAIRS] [-w WARMUPS] [-C DIR] -- COMMAND_A [ARG...] -- COMMAND_B [ARG...]
// The commands run in DIR (default: the current folder). Exit status 1 when a run cannot be started
// or ends other than with status 0.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

struct Run {
    double seconds;
    long peakKib;
};

double Now() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

bool RunOnce(char* const argv[], const char* folder, Run& run) {
    const double start = Now();
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("pairs: fork");
        return false;
    }
    if (child == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        if (null < 0 || ::dup2(null, STDIN_FILENO) < 0 || ::dup2(null, STDOUT_FILENO) < 0 ||
            (folder != nullptr && ::chdir(folder) != 0)) {
            ::_exit(126);
        }
        ::execvp(argv[0], argv);
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    while (::wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::perror("pairs: wait4");
            return false;
        }
    }
    run.seconds = Now() - start;
    run.peakKib = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "pairs: %s ended with status %d\n", argv[0], status);
        return false;
    }
    return true;
}

constexpr int kMostPairs = 1000;
constexpr int kMostArguments = 64;

// Sorts `values` in place.
double Median(double* values, int n) {
    std::sort(values, values + n);
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

[[noreturn]] void Usage() {
    std::fprintf(
        stderr,
        "usage: pairs [-n PAIRS] [-w WARMUPS] [-C DIR] -- COMMAND_A [ARG...] -- COMMAND_B [ARG...]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    int pairs = 7;
    int warmups = 1;
    const char* folder = nullptr;
    int at = 1;
    for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) {
        if (at + 1 >= argc) {
            Usage();
        }
        if (std::strcmp(argv[at], "-n") == 0) {
            pairs = std::atoi(argv[++at]);
        } else if (std::strcmp(argv[at], "-w") == 0) {
            warmups = std::atoi(argv[++at]);
        } else if (std::strcmp(argv[at], "-C") == 0) {
            folder = argv[++at];
        } else {
            Usage();
        }
    }
    // The two commands, each ended by a null pointer in place of its closing "--".
    static char* a[kMostArguments + 1];
    static char* b[kMostArguments + 1];
    int countA = 0;
    int countB = 0;
    for (++at; at < argc && std::strcmp(argv[at], "--") != 0 && countA < kMostArguments; ++at) {
        a[countA++] = argv[at];
    }
    for (++at; at < argc && countB < kMostArguments; ++at) {
        b[countB++] = argv[at];
    }
    if (pairs < 1 || pairs > kMostPairs || warmups < 0 || countA == 0 || countB == 0 || at < argc) {
        Usage();
    }

    static double timesA[kMostPairs];
    static double timesB[kMostPairs];
    static double ratios[kMostPairs];
    static double peaksA[kMostPairs];
    static double peaksB[kMostPairs];
    for (int i = -warmups; i < pairs; ++i) {
        Run runA{};
        Run runB{};
        if (!RunOnce(a, folder, runA) || !RunOnce(b, folder, runB)) {
            return 1;
        }
        if (i >= 0) {
            timesA[i] = runA.seconds;
            timesB[i] = runB.seconds;
            ratios[i] = runA.seconds / runB.seconds;
            peaksA[i] = static_cast<double>(runA.peakKib);
            peaksB[i] = static_cast<double>(runB.peakKib);
        }
    }
    const double ratio = Median(ratios, pairs);
    std::printf("A %.6f s  B %.6f s  ratio %.3f (%.3f to %.3f, %d pairs)  peak A %.0f KiB  peak B %.0f KiB\n",
                Median(timesA, pairs), Median(timesB, pairs), ratio, ratios[0], ratios[pairs - 1], pairs,
                Median(peaksA, pairs), Median(peaksB, pairs));
    return 0;
}
