// The whole check run under a DOS layer that refuses one call: every INT 21h call of a run fails in
// turn, once with each code its service can give (and one that no report has a text for), and once
// with a short write of the result file. Each trial runs the program in a child over a copy of the
// test release and is held against a plain model of the run: the exact output, where the run ends,
// 314.159 afterwards, and the handles left open. Each call is known by what it asks (its service,
// the name it opens, the handle it works on), not by where it falls in the run; the order is held
// only where the rules fix it.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "check/check_run.h"
#include "check/check_tables.h"
#include "platform/host/data_segment.h"
#include "platform/host/handle_table.h"
#include "platform/host/interrupt.h"
#include "platform/host/program_start.h"
#include "platform/shared/sequential_file.h"
#include "tests/child_run.h"
#include "tests/program_run.h"
#include "tests/release_texts.h"
#include "tests/report_place.h"
#include "tests/scripted_dos.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFileCount = 5;
const std::string kEarlierResult = "-1\r\n";
// The earlier result once the removal was refused and the file cut instead.
const std::string kEmptied;
// No report has a text for it: DOS's 53h, "fail on INT 24h".
constexpr std::int16_t kCodeWithoutText = 0x53;
constexpr int kChildSeconds = 10;

// What each call of a run is for, in the order the run makes them.
enum class Step {
    Remove,        // 41h: the earlier 314.159
    RemovalOpen,   // 3Dh AL=1, after a refused removal: the earlier 314.159 is cut instead
    RemovalCut,    // 40h CX=0
    RemovalClose,  // 3Eh
    SupportOpen,   // 3Dh AL=0
    Move,          // 42h
    Read,          // 3Fh
    SupportClose,  // 3Eh
    ResultOpen,    // 3Dh AL=1
    ResultCut,     // 40h CX=0, after an open of an existing file
    ResultCreate,  // 3Ch
    ResultWrite,   // 40h
    ResultClose,   // 3Eh
};

struct Call {
    Step step;
    int file;  // 1 to 5 for the support-file steps, 0 otherwise
};

struct Scenario {
    const char* name;
    bool listing;
    int damaged;          // the support file changed before the run, 0 for none
    bool removalRefused;  // DOS refuses the removal at the start, so the earlier 314.159 is cut
};

// One logged call, as the host layer answered it (refused calls are answered by the script and are
// not logged), or the record of the end.
struct LogRecord {
    int index;  // 1 for the run's first call; kEndRecord for the end
    std::uint8_t ah;
    std::uint8_t al;
    std::uint16_t bx;
    std::uint16_t cx;
    bool carry;
    std::uint16_t ax;
    char name[16];  // the ASCIIZ name a call that names a file asks for, cut to fit
    // The end record only: what the closing steps left open.
    int descriptorsLeft;
    int handlesLeft;
};
constexpr int kEndRecord = 0;

// The child's state: the handler (a plain function pointer) and the end reach it through these.
int logFd = -1;
int shortWriteAt = 0;
const ScriptedDos* trialDos = nullptr;
int descriptorsAtStart = -1;

void Log(const LogRecord& record) {
    if (write(logFd, &record, sizeof record) != static_cast<ssize_t>(sizeof record)) {
        syscall(SYS_exit_group, 98);
    }
}

int OpenDescriptors() {
    DIR* entries = opendir("/proc/self/fd");
    if (entries == nullptr) {
        return -1;
    }
    int count = 0;
    while (const dirent* entry = readdir(entries)) {
        if (entry->d_name[0] != '.') ++count;
    }
    closedir(entries);
    return count - 1;  // the listing's own descriptor
}

}  // namespace

// Every end of the program leaves through _Exit once its closing steps are done. Standing in for it
// lets the child record what those steps left open before the process goes.
extern "C" void _Exit(int status) noexcept {
    if (descriptorsAtStart >= 0) {
        int handles = 0;
        for (std::uint16_t handle = kFirstFileHandle; handle < kHandleSlots; ++handle) {
            if (FindHandle(handle) != nullptr) ++handles;
        }
        LogRecord end{};
        end.index = kEndRecord;
        end.descriptorsLeft = OpenDescriptors() - descriptorsAtStart;
        end.handlesLeft = handles;
        Log(end);
    }
    syscall(SYS_exit_group, status);
    __builtin_unreachable();
}

namespace {

// Passes the call to the host layer and logs it; the call chosen for a short write stores one byte
// fewer than asked and says so, as DOS does when the disk fills.
void LoggedHostDos(std::uint8_t number, const DosRegisters& in, DosRegisters& out) {
    const int index = static_cast<int>(trialDos->Calls().size()) + 1;
    DosRegisters request = in;
    if (index == shortWriteAt) {
        request.cx = static_cast<std::int16_t>(request.cx - 1);
    }
    HostDosServices(number, request, out);
    out.cx = in.cx;
    const auto ax = static_cast<std::uint16_t>(in.ax);
    LogRecord record{index,
                     static_cast<std::uint8_t>(ax >> 8),
                     static_cast<std::uint8_t>(ax & 0xFF),
                     static_cast<std::uint16_t>(in.bx),
                     static_cast<std::uint16_t>(in.cx),
                     CarrySet(out),
                     static_cast<std::uint16_t>(out.ax),
                     {},
                     0,
                     0};
    const std::uint8_t ah = record.ah;
    if (ah == 0x3D || ah == 0x3C || ah == 0x41) {
        if (const char* name =
                HostDataString(static_cast<std::uint16_t>(in.ds), static_cast<std::uint16_t>(in.dx))) {
            std::snprintf(record.name, sizeof record.name, "%s", name);
        }
    }
    Log(record);
}

struct Fault {
    int at = 0;  // 0: none
    std::int16_t code = 0;
    bool shortWrite = false;
};

struct Trial {
    ChildRun run;
    std::optional<std::string> result;
    std::vector<LogRecord> log;   // the calls
    std::vector<LogRecord> ends;  // the end's records: exactly one for a run that ended
};

std::string CodeText(std::int16_t code) {
    switch (code) {
    case 1: return "invalid function";
    case 2: return "file not found";
    case 3: return "path not found";
    case 4: return "no handles available";
    case 5: return "access denied";
    case 6: return "Invalid handle.";
    default: return "";
    }
}

std::string MoveReport(std::int16_t code) {
    const std::string text = code == 1 || code == 6 ? CodeText(code) + "\r\n" : "";
    return "DosMoveFilePointer error : \r\n" + text;
}

std::string ReadReport(std::int16_t code) {
    const std::string text = CodeText(code);
    return "DosReadFile error : " + (text.empty() ? text : text + "\r\n");
}

const std::string kCloseReport = "DosCloseFile error : \r\nInvalid handle.\r\n";

// Why DOS refused the result file's open or create, read from its code as each call gives it.
enum class Refusal { PathNotFound, NoHandleOrEntry, NoWritesThereOrShared, Other };

Refusal RefusalOf(Step step, std::int16_t code) {
    switch (code) {
    case 3: return Refusal::PathNotFound;
    case 4: return Refusal::NoHandleOrEntry;
    // The host layer's answer for a place that takes no writes is DOS's write-protect code.
    case 0x13:
    case 0x20:
    case 0x21: return Refusal::NoWritesThereOrShared;
    // The create comes only after the open found no such file, so its "file not found" (DOSBox) and
    // "access denied" (MS-DOS) both mean the directory had no entry left for it.
    case 2:
    case 5: return step == Step::ResultCreate ? Refusal::NoHandleOrEntry : Refusal::Other;
    default: return Refusal::Other;
    }
}

// The fatal error report's message for each refusal of the result file.
std::string RefusalMessage(Refusal refusal) {
    switch (refusal) {
    case Refusal::PathNotFound: return "Path not found";
    case Refusal::NoHandleOrEntry: return "Too many files";
    case Refusal::NoWritesThereOrShared: return "Permission denied";
    case Refusal::Other: return "Path/File access error";
    }
    return "";
}

std::vector<std::int16_t> CodesFor(Step step) {
    switch (step) {
    case Step::Remove: return {2, 3, 5, kCodeWithoutText};
    case Step::RemovalOpen: return {2, 3, 4, 5, 0x13, kCodeWithoutText};
    case Step::RemovalCut: return {5, 6, kCodeWithoutText};
    case Step::RemovalClose: return {6, kCodeWithoutText};
    case Step::SupportOpen:
    case Step::ResultOpen: return {1, 2, 3, 4, 5, 0x0C, 0x13, 0x20, 0x21, 0x50, kCodeWithoutText};
    case Step::ResultCreate: return {2, 3, 4, 5, 0x0C, 0x13, 0x20, 0x21, 0x50, kCodeWithoutText};
    // Move gives only 1 and 6; the codes that only the read report names must add nothing here.
    case Step::Move: return {1, 2, 3, 4, 5, 6, kCodeWithoutText};
    case Step::Read: return {1, 2, 3, 4, 5, 6, 7, kCodeWithoutText};
    case Step::SupportClose:
    case Step::ResultClose: return {6, kCodeWithoutText};
    case Step::ResultCut:
    case Step::ResultWrite: return {5, 6, kCodeWithoutText};
    }
    return {};
}

// The run of a scenario without faults, as the program's rules give it.
struct CleanRun {
    std::vector<Call> calls;  // calls[i] is call i + 1
    std::vector<bool> passes;
    bool resultWritten = false;
    std::string resultValue;
    std::string output;
    std::optional<std::string> result;

    // What the run has shown when it opens support file j.
    std::string ShownBefore(int j) const { return output.substr(0, shownBefore[j]); }
    std::size_t shownBefore[kFileCount + 1] = {};
};

CleanRun ModelRun(const Scenario& s, const std::string& notice) {
    CleanRun clean;
    clean.passes.assign(kFileCount + 1, true);
    if (s.damaged != 0) clean.passes[s.damaged] = false;
    const int checked = !s.listing && s.damaged != 0 ? s.damaged : kFileCount;
    clean.calls.push_back({Step::Remove, 0});
    if (s.removalRefused) {
        clean.calls.push_back({Step::RemovalOpen, 0});
        clean.calls.push_back({Step::RemovalCut, 0});
        clean.calls.push_back({Step::RemovalClose, 0});
    }
    for (int j = 1; j <= checked; ++j) {
        clean.shownBefore[j] = clean.output.size();
        clean.calls.push_back({Step::SupportOpen, j});
        clean.calls.push_back({Step::Move, j});
        const auto size = fs::file_size(fs::path(AUTHEN_TEST_RELEASE_DIR) / kDiskNames[j - 1]);
        for (std::uintmax_t piece = 0; piece <= size / 1024; ++piece) {
            clean.calls.push_back({Step::Read, j});
        }
        clean.calls.push_back({Step::SupportClose, j});
        if (s.listing) clean.output += ReportLine(j, clean.passes[j]);
    }
    clean.resultWritten = !(s.listing && s.damaged != 0);
    if (!s.listing && s.damaged != 0) clean.output += notice;
    clean.resultValue = !s.listing && s.damaged != 0 ? "0\r\n" : "-1\r\n";
    if (clean.resultWritten) {
        clean.calls.push_back({Step::ResultOpen, 0});
        clean.calls.push_back({s.removalRefused ? Step::ResultCut : Step::ResultCreate, 0});
        clean.calls.push_back({Step::ResultWrite, 0});
        clean.calls.push_back({Step::ResultClose, 0});
        clean.result = clean.resultValue;
    } else if (s.removalRefused) {
        clean.result = kEmptied;
    }
    return clean;
}

// What a trial must give, and how it must end.
struct Expectation {
    std::string output;
    std::optional<std::string> result;
    bool runGoesOn = false;  // the run continues after the refused call
    // An end's calls after the refused one: the closing steps' close of an open result file, or the
    // create that an open answered "file not found" leads to.
    std::vector<std::uint8_t> callsAfter;
    int stuckHandle = -1;  // the handle whose refused close leaves it open
};

Expectation Expect(const Scenario& s, const CleanRun& clean, const Call& call, const Fault& fault,
                   const LogRecord& reference) {
    const std::optional<std::string> untouched =
        s.removalRefused ? std::optional<std::string>(kEmptied) : std::nullopt;
    const std::int16_t code = fault.code;
    Expectation e;
    switch (call.step) {
    case Step::Remove:
        // Refused for any cause but "file not found", the removal is followed by the cut.
        e.output = clean.output;
        e.result = clean.resultWritten ? clean.result : code == 2 ? kEarlierResult : kEmptied;
        e.runGoesOn = true;
        break;
    case Step::RemovalOpen:
    case Step::RemovalCut:
    case Step::RemovalClose:
        // The cut is refused like the removal: the run goes on, and writes its result over the file.
        e.output = clean.output;
        e.result = clean.result;
        e.runGoesOn = true;
        if (call.step == Step::RemovalClose) e.stuckHandle = reference.bx;
        break;
    case Step::SupportOpen:
        e.output = clean.ShownBefore(call.file) + MissingReport(call.file);
        e.result = untouched;
        break;
    case Step::Move:
        e.output = clean.ShownBefore(call.file) + MoveReport(code);
        e.result = untouched;
        break;
    case Step::Read:
        e.output = clean.ShownBefore(call.file) + ReadReport(code);
        e.result = untouched;
        break;
    case Step::SupportClose:
        e.output = clean.output;
        e.output.insert(clean.ShownBefore(call.file).size(), kCloseReport);
        e.result = clean.result;
        e.runGoesOn = true;
        e.stuckHandle = reference.bx;
        break;
    case Step::ResultOpen:
        if (code == 2 && !s.removalRefused) {  // not there: the run creates it, as it does anyway
            e.output = clean.output;
            e.result = clean.result;
            e.runGoesOn = true;
        } else if (code == 2) {
            // The create then finds the name taken, as when another run made it in between, and
            // replaces the file as the open would have: the verdict is written all the same.
            e.output = clean.output;
            e.result = clean.result;
            e.callsAfter = {0x3C, 0x40, 0x3E};
        } else {
            e.output = clean.output + FullReportMasked(RefusalMessage(RefusalOf(call.step, code)));
            e.result = untouched;
        }
        break;
    case Step::ResultCreate:
        e.output = clean.output + FullReportMasked(RefusalMessage(RefusalOf(call.step, code)));
        break;
    case Step::ResultCut:
        e.output = clean.output + FullReportMasked("Path/File access error");
        e.result = kEmptied;
        e.callsAfter = {0x3E};
        break;
    case Step::ResultWrite:
        e.output = clean.output + FullReportMasked("Disk full");
        e.result = fault.shortWrite ? clean.resultValue.substr(0, clean.resultValue.size() - 1) : "";
        e.callsAfter = {0x3E};
        break;
    case Step::ResultClose:
        e.output = clean.output + FullReportMasked("Path/File access error");
        e.result = clean.result;
        e.stuckHandle = reference.bx;
        break;
    }
    return e;
}

class FaultSweep : public testing::Test {
protected:
    void SetUp() override {
        char path[] = "/tmp/authen-sweep-log-XXXXXX";
        logFd = mkstemp(path);
        ASSERT_GE(logFd, 0);
        unlink(path);
    }
    void TearDown() override { close(logFd); }

    void Prepare(const Scenario& s) {
        for (const auto& entry : fs::directory_iterator(folder_.path())) fs::remove_all(entry.path());
        CopyFolderFiles(AUTHEN_TEST_RELEASE_DIR, folder_.path());
        WriteFileBytes(folder_ / "314.159", kEarlierResult);
        if (s.damaged != 0) DamageFile(folder_ / kDiskNames[s.damaged - 1]);
    }

    Trial Run(const Scenario& s, const Fault& fault) {
        Prepare(s);
        EXPECT_EQ(ftruncate(logFd, 0), 0);
        lseek(logFd, 0, SEEK_SET);
        const std::string folder = folder_.path();
        Trial trial;
        trial.run = RunInChild([&] {
            setsid();  // no controlling terminal for the screen clear to reach
            alarm(kChildSeconds);
            if (chdir(folder.c_str()) != 0) _exit(97);
            descriptorsAtStart = OpenDescriptors();
            static char program[] = "authen";
            static char listing[] = "L";
            char* argv[] = {program, s.listing ? listing : nullptr, nullptr};
            StartProgram(s.listing ? 2 : 1, argv);
            ScriptedDos dos;
            trialDos = &dos;
            dos.SetFallback(LoggedHostDos);
            int queued = 0;
            if (s.removalRefused) {
                dos.Answer({true, 5, {}});
                ++queued;
            }
            if (fault.shortWrite) {
                shortWriteAt = fault.at;
            } else if (fault.at != 0) {
                dos.FailCall(fault.at - queued, fault.code);
            }
            RemoveOrEmptyDiskFile(kResultFileName);
            CheckRun();
        });
        trial.result = ReadFileBytes(folder_ / "314.159");
        lseek(logFd, 0, SEEK_SET);
        LogRecord record{};
        while (read(logFd, &record, sizeof record) == static_cast<ssize_t>(sizeof record)) {
            (record.index == kEndRecord ? trial.ends : trial.log).push_back(record);
        }
        return trial;
    }

    TempFolder folder_;
};

const LogRecord* Find(const std::vector<LogRecord>& log, int index) {
    for (const LogRecord& r : log) {
        if (r.index == index) return &r;
    }
    return nullptr;
}

// The support file a name stands for, 1 to 5, as DOS finds it whatever the case; 0 for none.
int SupportFileNamed(const char* name) {
    for (int j = 1; j <= kFileCount; ++j) {
        if (strcasecmp(name, kTableNames[j - 1]) == 0) return j;
    }
    return 0;
}

// What each call of a clean run asks for, from its service, the name it opens and the handle it
// works on: a support file's open names the file, and its move, reads and close carry its handle;
// a handle of 314.159 that is given bytes to write holds the verdict, one that is only cut stands in
// for the removal. `unlogged` calls came first, refused by the script: the removal.
std::vector<Call> CallsAsked(const std::vector<LogRecord>& log, std::size_t unlogged) {
    std::vector<Call> calls(unlogged, Call{Step::Remove, 0});
    std::map<std::uint16_t, int> supportHandles;  // handle -> file
    std::map<std::uint16_t, bool> resultHandles;  // handle -> whether it holds the verdict
    for (std::size_t i = 0; i < log.size(); ++i) {
        const LogRecord& r = log[i];
        Call call{Step::Remove, 0};
        const auto support = supportHandles.find(r.bx);
        const auto result = resultHandles.find(r.bx);
        if (r.ah == 0x41) {
            call = {Step::Remove, 0};
        } else if (r.ah == 0x3D && r.al == 0) {
            call = {Step::SupportOpen, SupportFileNamed(r.name)};
            if (!r.carry) supportHandles[r.ax] = call.file;
        } else if ((r.ah == 0x3D && r.al == 1) || r.ah == 0x3C) {
            bool verdict = r.carry || r.ah == 0x3C;  // an open that finds none leads to the create
            for (std::size_t k = i + 1; !r.carry && k < log.size() && log[k].bx == r.ax; ++k) {
                if (log[k].ah == 0x40 && log[k].cx > 0) verdict = true;
                if (log[k].ah == 0x3E) break;
            }
            call = {r.ah == 0x3C ? Step::ResultCreate : verdict ? Step::ResultOpen : Step::RemovalOpen, 0};
            if (!r.carry) resultHandles[r.ax] = verdict;
        } else if (support != supportHandles.end() && (r.ah == 0x42 || r.ah == 0x3F || r.ah == 0x3E)) {
            call = {r.ah == 0x42   ? Step::Move
                    : r.ah == 0x3F ? Step::Read
                                   : Step::SupportClose,
                    support->second};
            if (r.ah == 0x3E) supportHandles.erase(support);
        } else if (result != resultHandles.end() && (r.ah == 0x40 || r.ah == 0x3E)) {
            const bool verdict = result->second;
            if (r.ah == 0x40) {
                call = {!verdict ? Step::RemovalCut : r.cx == 0 ? Step::ResultCut : Step::ResultWrite, 0};
            } else {
                call = {verdict ? Step::ResultClose : Step::RemovalClose, 0};
                resultHandles.erase(result);
            }
        } else {
            ADD_FAILURE() << "call " << r.index << " (AH=" << int{r.ah} << ") asks for nothing the run does";
        }
        calls.push_back(call);
    }
    return calls;
}

// The clean run makes the model's calls, each known by what it asks, and in the model's order: every
// order there is one the rules fix (the removal before the first support file, whose failure would
// otherwise leave an earlier verdict standing; the files one at a time in run order, each opened,
// moved, read and closed; the result file after the last close, cut or created before it is written).
void ExpectModelCalls(const CleanRun& clean, const Scenario& s, const std::vector<LogRecord>& log,
                      const std::vector<Call>& asked) {
    ASSERT_EQ(asked.size(), clean.calls.size());
    const std::size_t queued = s.removalRefused ? 1 : 0;
    for (std::size_t i = 0; i < clean.calls.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "call " << i + 1);
        ASSERT_EQ(asked[i].step, clean.calls[i].step);
        ASSERT_EQ(asked[i].file, clean.calls[i].file);
        if (i < queued) continue;
        const LogRecord& r = log[i - queued];
        ASSERT_EQ(r.index, static_cast<int>(i + 1));
        // After the removal the result file is not there; when the removal was refused it is.
        EXPECT_EQ(r.carry, clean.calls[i].step == Step::ResultOpen && !s.removalRefused);
        if (clean.calls[i].step == Step::ResultWrite) {
            EXPECT_EQ(r.cx, clean.resultValue.size());
        }
    }
}

// Files are opened one at a time (a file whose close DOS refused aside), and the closing steps leave
// no handle and no descriptor open, whichever way the run ended.
void ExpectHandles(const Trial& trial, int stuckHandle) {
    std::set<int> open;
    for (const LogRecord& r : trial.log) {
        const bool opens = (r.ah == 0x3D || r.ah == 0x3C) && !r.carry;
        if (opens) {
            std::set<int> others = open;
            others.erase(stuckHandle);
            EXPECT_TRUE(others.empty()) << "call " << r.index << " opens a file while another is open";
            open.insert(r.ax);
        }
        if (r.ah == 0x3E && !r.carry) open.erase(r.bx);
    }
    ASSERT_EQ(trial.ends.size(), 1u) << "the program did not end through its closing steps";
    EXPECT_EQ(trial.ends[0].handlesLeft, 0) << "handles left open at the end";
    EXPECT_EQ(trial.ends[0].descriptorsLeft, 0) << "descriptors left open at the end";
}

const Scenario kScenarios[] = {
    {"launch, every file passes", false, 0, false},
    {"listing, every file passes", true, 0, false},
    {"launch, file 3 damaged", false, 3, false},
    {"listing, file 2 damaged", true, 2, false},
    {"launch, every file passes, removal refused", false, 0, true},
};

TEST_F(FaultSweep, EveryCallRefusedInTurnReportsEndsAndLeavesTheResultFileAsTheModelSays) {
    const std::string notice = Notice();
    int trials = 0;
    for (const Scenario& s : kScenarios) {
        SCOPED_TRACE(s.name);
        const CleanRun clean = ModelRun(s, notice);
        const Trial reference = Run(s, Fault{});
        ++trials;
        ASSERT_TRUE(reference.run.exited);
        ASSERT_EQ(reference.run.exitCode, 0);
        ASSERT_EQ(reference.run.output, clean.output);
        ASSERT_EQ(reference.result, clean.result);
        const std::vector<Call> asked = CallsAsked(reference.log, s.removalRefused ? 1 : 0);
        ExpectModelCalls(clean, s, reference.log, asked);
        if (HasFatalFailure()) return;
        ExpectHandles(reference, -1);

        const int first = s.removalRefused ? 2 : 1;
        for (int n = first;; ++n) {
            if (n > static_cast<int>(clean.calls.size())) {
                // The run makes no N-th call: a fault there changes nothing.
                const Trial beyond = Run(s, Fault{n, 5, false});
                ++trials;
                EXPECT_EQ(beyond.run.output, clean.output);
                EXPECT_EQ(beyond.result, clean.result);
                EXPECT_LT(beyond.log.back().index, n);
                break;
            }
            const Call& call = asked[n - 1];
            const LogRecord* called = Find(reference.log, n);
            ASSERT_NE(called, nullptr);
            std::vector<Fault> faults;
            for (const std::int16_t code : CodesFor(call.step)) faults.push_back({n, code, false});
            if (call.step == Step::ResultWrite) faults.push_back({n, 0, true});
            for (const Fault& fault : faults) {
                SCOPED_TRACE(testing::Message() << "call " << n << " refused with code " << fault.code
                                                << (fault.shortWrite ? " (short write)" : ""));
                const Expectation e = Expect(s, clean, call, fault, *called);
                const Trial trial = Run(s, fault);
                ++trials;
                ASSERT_TRUE(trial.run.exited) << "crashed or hung";
                EXPECT_EQ(trial.run.exitCode, 0);
                EXPECT_EQ(WithPlacesMasked(trial.run.output), e.output);
                EXPECT_EQ(trial.result, e.result);
                // A -1 afterwards only from a run whose verdicts all passed, or where DOS kept the
                // program from removing the earlier one.
                const bool everyVerdictPassed =
                    s.damaged == 0 && (call.step == Step::Remove || call.step == Step::SupportClose ||
                                       call.step >= Step::ResultOpen);
                const bool removalFailed = s.removalRefused || call.step == Step::Remove;
                if (trial.result && trial.result->rfind("-1", 0) == 0) {
                    EXPECT_TRUE(everyVerdictPassed || removalFailed)
                        << "a -1 outlived a run that did not pass every file";
                }
                // Up to the refused call the run is the clean one; an end leaves no later calls but
                // those the expectation names.
                for (const LogRecord& r : trial.log) {
                    if (r.index < n) {
                        const LogRecord* same = Find(reference.log, r.index);
                        ASSERT_NE(same, nullptr);
                        EXPECT_TRUE(r.ah == same->ah && r.al == same->al && r.bx == same->bx &&
                                    r.cx == same->cx)
                            << "call " << r.index << " differs from the clean run";
                    }
                }
                if (!e.runGoesOn) {
                    std::vector<std::uint8_t> after;
                    for (const LogRecord& r : trial.log) {
                        if (r.index > n) after.push_back(r.ah);
                    }
                    EXPECT_EQ(after, e.callsAfter);
                }
                ExpectHandles(trial, e.stuckHandle);
            }
        }
    }
    std::printf("fault sweep: %d trials over %zu scenarios\n", trials, std::size(kScenarios));
}

}  // namespace
