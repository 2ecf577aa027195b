// The signal dispositions of the host program's start and end: what it catches, what it leaves as the
// caller set it, and that the end puts nothing back.
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <iterator>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/host/program_start.h"
#include "platform/program_end.h"
#include "tests/terminal_child.h"

namespace {

void Start() {
    static char name[] = "authen";
    char* argv[] = {name, nullptr};
    StartProgram(1, argv);
}

void WriteLine(const char* text) { ConsoleWriteLine(text, static_cast<std::uint16_t>(std::strlen(text))); }

TEST(ProgramStart, CtrlCDoesNotInterruptTheRun) {
    const TerminalRun run = RunRedirected([] {
        Start();
        kill(getpid(), SIGINT);
        WriteLine("still here");
        EndProgram();
    });
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.file, "still here\r\n");
}

struct DispositionCase {
    const char* name;
    int signal;
};

void PrintTo(const DispositionCase& param, std::ostream* out) { *out << param.name; }

class IgnoredByTheCaller : public testing::TestWithParam<DispositionCase> {};

// As nohup leaves SIGHUP: a signal ignored at start neither ends nor stops the run, on a terminal
// where the program catches the others.
TEST_P(IgnoredByTheCaller, StaysIgnored) {
    const int number = GetParam().signal;
    TerminalOptions options;
    options.job = TerminalJob::Foreground;
    const TerminalRun run = RunOnTerminal(options, [number] {
        signal(number, SIG_IGN);
        Start();
        kill(getpid(), number);
        WriteLine("still here");
        EndProgram();
    });
    ASSERT_TRUE(run.exited) << strsignal(run.signal);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(run.stopped);
    EXPECT_NE(run.terminal.find("still here"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, IgnoredByTheCaller,
                         testing::Values(DispositionCase{"Hangup", SIGHUP}, DispositionCase{"User1", SIGUSR1},
                                         DispositionCase{"RealTime", SIGRTMIN + 3},
                                         DispositionCase{"TerminalStop", SIGTSTP}),
                         [](const testing::TestParamInfo<DispositionCase>& param) {
                             return std::string(param.param.name);
                         });

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};

void FaultMark(int) {}

// A bug must reach whatever handles faults (a sanitizer's handler, the default core dump), so the
// start leaves their dispositions alone, here a mark of the test's own.
TEST(ProgramStart, FaultsKeepTheirDispositions) {
    const TerminalRun run = RunOnTerminal(TerminalOptions{}, [] {
        for (const int number : kFaultSignals) {
            signal(number, FaultMark);
        }
        Start();
        int changed = 0;
        for (const int number : kFaultSignals) {
            struct sigaction now {};
            sigaction(number, nullptr, &now);
            changed += now.sa_handler != FaultMark;
        }
        _exit(changed);
    });
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << "faults whose disposition changed";
}

constexpr int kNoFilter = 77;

// From here on a change of any signal's disposition ends the process by SIGSYS.
bool ForbidDispositionChanges() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_rt_sigaction, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The process ends right after the closing steps: dispositions put back then would be calls for
// nothing.
TEST(ProgramEnd, PutsNoDispositionBack) {
    const TerminalRun run = RunOnTerminal(TerminalOptions{}, [] {
        Start();
        ConsoleClear();
        WriteLine("x");
        if (!ForbidDispositionChanges()) {
            _exit(kNoFilter);
        }
        EndProgram();
    });
    if (run.exited && run.exitCode == kNoFilter) {
        GTEST_SKIP() << "no seccomp filter could be installed here";
    }
    ASSERT_TRUE(run.exited) << strsignal(run.signal);
    EXPECT_EQ(run.exitCode, 0);
}

}  // namespace
