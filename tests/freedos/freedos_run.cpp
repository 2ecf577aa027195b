// RunInFreeDos: the disk images of a case, QEMU and its monitor, and the files brought back.
#include "tests/freedos/freedos_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/configuration.h"
#include "tests/program_run.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// QEMU's exit status after the batch wrote 31h to the debug-exit port: (31h << 1) | 1.
constexpr int kBatchEndedStatus = 0x63;

// The hard disk: one FAT16 partition (type 0Eh, reached by LBA) from sector 63, in cylinders of
// 16 heads by 63 sectors; two sectors a cluster keep the cluster count within FAT16's range for
// 16 to 120 cylinders (8 to 59 MiB).
constexpr unsigned kHeads = 16;
constexpr unsigned kSectorsPerTrack = 63;
constexpr unsigned kSectorBytes = 512;
// One cylinder is 16 * 63 * 512 = 516096 bytes, the unit in which MakeHardDisk grows the disk.
constexpr unsigned kCylinderBytes = kHeads * kSectorsPerTrack * kSectorBytes;
constexpr unsigned kFewestCylinders = 16;
constexpr unsigned kMostCylinders = 120;
// The partition begins on the second track, at cylinder 0, head 1, sector 1. The partition table
// sits in sector 0, ahead of it.
constexpr unsigned kPartitionStart = kSectorsPerTrack;
constexpr std::uint8_t kFat16Lba = 0x0E;

// Kept as text because it goes to mkfs.fat as an argument, a size in blocks of 1024 bytes.
constexpr char kFloppyKiB[] = "1440";
// Each cell of the text screen is a character byte and an attribute byte, so a full dump is 4000
// bytes.
constexpr int kScreenBytes = 80 * 25 * 2;

// Every tool runs in the case's own work folder: RunProgram keeps its output beside that folder,
// where no other case's output can meet it.
ProgramRun RunIn(const std::string& work, const std::string& program,
                 const std::vector<std::string>& arguments) {
    return RunProgram(program, arguments, work);
}

// mtools, without the checks of a drive's geometry that a raw image would fail.
ProgramRun Mtools(const std::string& work, const std::string& tool,
                  const std::vector<std::string>& arguments) {
    // The variable is set in the test process itself and reaches the tool through the inherited
    // environment.
    setenv("MTOOLS_SKIP_CHECK", "1", 1);
    return RunIn(work, AUTHEN_MTOOLS_DIR "/" + tool, arguments);
}

// Lowest byte first, as the partition table stores its numbers: 63 becomes 3F 00 00 00. The four
// bytes must already exist in the string.
void PutLittleEndian(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// The cylinder, head and sector bytes of a partition entry for `sector`.
void PutChs(std::string& bytes, std::size_t at, unsigned sector) {
    // Sector 63 gives cylinder 0, head 1, sector 1. Sector 16127, the last of a 16-cylinder disk,
    // gives cylinder 15, head 15, sector 63. Heads and cylinders count from 0, sectors within a
    // track from 1.
    const unsigned cylinder = sector / (kHeads * kSectorsPerTrack);
    const unsigned head = sector / kSectorsPerTrack % kHeads;
    const unsigned inTrack = sector % kSectorsPerTrack + 1;
    bytes[at] = static_cast<char>(head);
    // The sector number takes the low six bits, and bits 8 and 9 of the cylinder go into the top
    // two. With at most 120 cylinders those two stay 0, and the next byte holds the whole cylinder
    // number.
    bytes[at + 1] = static_cast<char>((cylinder >> 2 & 0xC0) | inTrack);
    bytes[at + 2] = static_cast<char>(cylinder);
}

// Sums the lengths of regular files alone. Folders and the unused ends of clusters are not
// counted, so MakeHardDisk adds room for them.
std::uintmax_t FolderBytes(const std::string& folder) {
    std::uintmax_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) total += entry.file_size();
    }
    return total;
}

// The image of drive C: for `contentBytes`; gives the mtools drive name with its offset.
std::string MakeHardDisk(const std::string& work, const std::string& path, std::uintmax_t contentBytes) {
    // A quarter more than the contents and 2 MiB on top leave space for the FATs, folders, partly
    // filled clusters and what the batch writes. Five files of 1 MiB ask for 8650752 bytes, which
    // rounds up to 17 cylinders.
    const std::uintmax_t wanted = contentBytes + contentBytes / 4 + 2 * 1024 * 1024;
    unsigned cylinders = static_cast<unsigned>((wanted + kCylinderBytes - 1) / kCylinderBytes);
    // An empty folder would need just 5 cylinders, too few clusters for FAT16, and is raised to
    // 16. At two sectors a cluster, 16 cylinders give about 8000 clusters and 120 about 60000,
    // between FAT16's limits of 4085 and 65524.
    cylinders = std::max(kFewestCylinders, std::min(kMostCylinders, cylinders));
    const unsigned sectors = cylinders * kHeads * kSectorsPerTrack;
    std::string boot(kSectorBytes, '\0');
    // The first of the four partition entries in a master boot record. The other three stay zero,
    // which marks them as unused.
    constexpr std::size_t kEntry = 446;
    // The active flag of the entry. The machine still boots from the floppy, as QEMU is started
    // with "-boot a".
    boot[kEntry] = static_cast<char>(0x80);
    PutChs(boot, kEntry + 1, kPartitionStart);
    boot[kEntry + 4] = static_cast<char>(kFat16Lba);
    PutChs(boot, kEntry + 5, sectors - 1);
    // The LBA fields hold the start and the length, whereas the CHS fields above hold the first
    // and the last sector. Both pairs have to describe the same partition.
    PutLittleEndian(boot, kEntry + 8, kPartitionStart);
    PutLittleEndian(boot, kEntry + 12, sectors - kPartitionStart);
    boot[510] = 0x55;
    boot[511] = static_cast<char>(0xAA);
    WriteFileBytes(path, boot);
    // Extends the one-sector file with zeros to the full disk size, so mkfs.fat finds room for the
    // partition behind the table.
    fs::resize_file(path, std::uintmax_t{sectors} * kSectorBytes);
    const std::string start = std::to_string(kPartitionStart);
    // The offset and the hidden-sector count are in sectors, but the size at the end is in KiB,
    // hence the halving. With 17 cylinders the partition has 17073 sectors and the file system
    // gets 8536 KiB, leaving the odd sector unused.
    RunIn(work, AUTHEN_MKFS_FAT,
          {"-F", "16", "-s", "2", "--offset", start, "-h", start, "-n", "CASE", path,
           std::to_string((sectors - kPartitionStart) / 2)});
    // mtools takes a byte offset after "@@", here 63 * 512 = 32256. Without it the tools would
    // look for a FAT file system in the partition table's sector.
    return path + "@@" + std::to_string(kPartitionStart * kSectorBytes);
}

// Free bytes as mdir's last line gives them ("1 213 952 bytes free").
std::uintmax_t FreeBytes(const std::string& work, const std::string& drive) {
    // The figure is picked out of mdir's text: the last " bytes free" is found, then the start of
    // its line. Digits in between are joined and everything else is skipped, so the grouping
    // blanks do not matter. Without such a line the result is 0.
    const std::string listing = Mtools(work, "mdir", {"-i", drive, "::/"}).output;
    const std::size_t end = listing.rfind(" bytes free");
    if (end == std::string::npos) return 0;
    std::size_t begin = listing.rfind('\n', end);
    begin = begin == std::string::npos ? 0 : begin + 1;
    std::uintmax_t bytes = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (listing[i] >= '0' && listing[i] <= '9')
            bytes = bytes * 10 + static_cast<unsigned>(listing[i] - '0');
    }
    return bytes;
}

// Takes the full list of paths before returning, so CopyBack can delete the entries without
// disturbing a directory iterator. The order is whatever the file system gives.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().string());
    return names;
}

// Copies the folder's files and folders into the drive's root.
void CopyIn(const std::string& work, const std::string& folder, const std::string& drive) {
    std::vector<std::string> arguments = {"-s", "-o", "-i", drive};
    const std::vector<std::string> entries = Entries(folder);
    // With no source to name, "::/" would be mcopy's single operand and would no longer mean the
    // target.
    if (entries.empty()) return;
    arguments.insert(arguments.end(), entries.begin(), entries.end());
    arguments.push_back("::/");
    Mtools(work, "mcopy", arguments);
}

// The boot floppy's copy with the build's DOS programs and AUTOEXEC.BAT; false, saying why on standard
// error, where the floppy cannot be copied or is no FAT floppy that mtools can write.
bool MakeBootFloppy(const std::string& path, const std::string& autoexec, const std::string& work) {
    std::error_code error;
    fs::copy_file(AUTHEN_FREEDOS_IMAGE, path, error);
    if (error) {
        std::fprintf(stderr, "The FreeDOS boot floppy %s cannot be copied: %s\n", AUTHEN_FREEDOS_IMAGE,
                     error.message().c_str());
        return false;
    }
    // The copy takes over the source's permissions, and a read-only floppy image would then keep
    // mcopy from writing to it.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    WriteFileBytes(work + "/AUTOEXEC.BAT", autoexec);
    // The -o option lets the batch replace an AUTOEXEC.BAT that the floppy already has without
    // mcopy asking about it.
    std::vector<std::string> arguments = {"-o", "-i", path, work + "/AUTOEXEC.BAT"};
    for (const char* folder : {AUTHEN_DOS_DIR, AUTHEN_DOS_TEST_DIR}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".EXE") arguments.push_back(entry.path().string());
        }
    }
    arguments.push_back("::/");
    const ProgramRun copy = Mtools(work, "mcopy", arguments);
    // This is the first time mtools opens the image, so a file that is no FAT floppy, or one
    // without enough room for the programs, shows up here.
    if (copy.exitCode != 0) {
        std::fprintf(
            stderr,
            "The programs cannot be put onto a copy of the FreeDOS boot floppy %s: mcopy finds no FAT "
            "floppy there (its own words above)%s\n",
            AUTHEN_FREEDOS_IMAGE, copy.output.c_str());
        return false;
    }
    return true;
}

// Replaces the folder's contents with the drive's.
void CopyBack(const std::string& work, const std::string& drive, const std::string& folder) {
    // The folder itself stays and its contents go first. Otherwise a file deleted under DOS would
    // survive on the host and look as if the batch had left it there.
    for (const std::string& entry : Entries(folder)) {
        // Emptying a subfolder needs write and search permission on it.
        fs::permissions(entry, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(entry);
    }
    // The -n option overwrites without asking, as nobody is there to answer a prompt.
    Mtools(work, "mcopy", {"-s", "-n", "-i", drive, "::/*", folder});
    // A read-only file comes back read-only; the folder's owner must still be able to remove it.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    }
}

int ConnectMonitor(const std::string& path, Clock::time_point deadline) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    // QEMU creates the socket some time after it is started, so early attempts fail and are
    // repeated every 10 ms. Each attempt uses a new socket, since one whose connect failed is not
    // reliably usable again. The caller owns the descriptor that is returned; -1 means the
    // deadline passed.
    while (Clock::now() < deadline) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) return fd;
        close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

pid_t StartQemu(const std::vector<std::string>& arguments, const std::string& log) {
    std::vector<char*> argv;
    // execv wants writable char pointers, so the arguments are copied. The pointers stay valid
    // because the copies are not changed after argv is filled.
    std::vector<std::string> strings = arguments;
    for (std::string& a : strings) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        execv(argv[0], argv.data());
        // Reached when execv fails. _exit leaves the child without flushing stdio buffers or
        // running exit handlers that belong to the test process.
        _exit(127);
    }
    return pid;
}

// QEMU's exit status once it ended by itself before `deadline`; -1 when it is still running then.
int WaitForQemu(pid_t pid, Clock::time_point deadline) {
    int status = 0;
    // waitpid gives 0 while the child runs. The state is asked for before the clock is checked, so
    // a QEMU that has already ended is noticed even when the deadline is past.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // An end by a signal is reported as 0. That differs both from -1, still running, and from
    // kBatchEndedStatus, so the run counts as failed.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 0;
}

// Whether the batch signalled its start through the debug console before `deadline`.
bool WaitForStart(const std::string& signalFile, Clock::time_point deadline) {
    while (Clock::now() < deadline) {
        // The contents are tested and not the file's existence, because QEMU creates the file when
        // it starts, well before the batch writes to the debug console.
        if (!ReadFileBytes(signalFile).value_or("").empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

bool FreeDosAvailable(std::string& why) {
    // These checks look at the configured names alone, not at the files behind them. A floppy that
    // is named but unusable is reported later by MakeBootFloppy. `why` is left untouched when the
    // answer is true.
    if (std::string(AUTHEN_FREEDOS_IMAGE).empty()) {
        why =
            "no FreeDOS boot floppy configured (cmake -DAUTHEN_FREEDOS_IMAGE=PATH, or make test "
            "FREEDOS_IMAGE=PATH)";
        return false;
    }
    if (std::string(AUTHEN_QEMU).empty() || std::string(AUTHEN_MKFS_FAT).empty() ||
        std::string(AUTHEN_MTOOLS_DIR).empty()) {
        why =
            "qemu-system-i386, mtools or mkfs.fat not found (apt-get install qemu-system-x86 mtools "
            "dosfstools)";
        return false;
    }
    return true;
}

bool QemuMonitor::ReadUntilPrompt() {
    static constexpr char kPrompt[] = "(qemu) ";
    std::string seen;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    // The prompt ends without a line break, so the tail of everything read so far is compared with
    // its 7 characters. Collecting the reads in `seen` finds a prompt that arrives split in two,
    // and the length test keeps size() - 7 from wrapping round.
    while (seen.size() < sizeof(kPrompt) - 1 || seen.compare(seen.size() - 7, 7, kPrompt) != 0) {
        pollfd ready{socket_, POLLIN, 0};
        // poll waits at most 100 ms at a time, so the 10 s limit is noticed even when the monitor
        // stays silent.
        if (Clock::now() > deadline || poll(&ready, 1, 100) < 0) return false;
        // A hang-up goes on to read, which first delivers what is still buffered and then returns
        // 0, ending the wait with false.
        if ((ready.revents & (POLLIN | POLLHUP)) == 0) continue;
        char bytes[512];
        const ssize_t n = read(socket_, bytes, sizeof(bytes));
        if (n <= 0) return false;
        seen.append(bytes, static_cast<std::size_t>(n));
    }
    return true;
}

bool QemuMonitor::Send(const std::string& command) {
    const std::string line = command + "\n";
    // MSG_NOSIGNAL turns a vanished QEMU into a false result where SIGPIPE would end the test
    // process. The next prompt shows that the command is finished. Any error text before it is not
    // examined, so true does not mean that the command succeeded.
    return send(socket_, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size()) &&
           ReadUntilPrompt();
}

std::optional<DosScreen> QemuMonitor::Screen() {
    // Removing the old dump first means that a pmemsave which writes nothing cannot pass off an
    // earlier screen as the current one.
    unlink(screenFile_.c_str());
    // 0xb8000 is the physical address of the colour text buffer. The file can be read as soon as
    // Send returns, because the prompt comes after the command is done.
    if (!Send("pmemsave 0xb8000 " + std::to_string(kScreenBytes) + " \"" + screenFile_ + "\"")) {
        return std::nullopt;
    }
    const std::optional<std::string> bytes = ReadFileBytes(screenFile_);
    if (!bytes || bytes->size() != kScreenBytes) return std::nullopt;
    DosScreen screen;
    screen.columns = 80;
    screen.rows = 25;
    screen.cells = *bytes;
    return screen;
}

std::optional<std::uint32_t> QemuMonitor::BiosTicks() {
    // The screen's file serves for the ticks too. That works because each call reads its dump
    // before returning, and the size check tells a dump of 4 bytes from one of 4000.
    unlink(screenFile_.c_str());
    // 0040:006C is the physical address 0x40 * 16 + 0x6C = 0x46C.
    if (!Send("pmemsave 0x46c 4 \"" + screenFile_ + "\"")) return std::nullopt;
    const std::optional<std::string> bytes = ReadFileBytes(screenFile_);
    if (!bytes || bytes->size() != 4) return std::nullopt;
    std::uint32_t ticks = 0;
    // Built from the highest byte down, as the PC stores the lowest first: 34 12 00 00 gives
    // 0x1234, or 4660 ticks.
    for (int i = 3; i >= 0; --i) ticks = (ticks << 8) | static_cast<unsigned char>((*bytes)[i]);
    return ticks;
}

bool QemuMonitor::WaitForBiosTicks(std::uint32_t ticks, double seconds) {
    // The wait is measured from this first reading, in guest ticks. `seconds` is host time and
    // just bounds how long a stalled machine is waited for.
    const std::optional<std::uint32_t> start = BiosTicks();
    if (!start) return false;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::optional<std::uint32_t> now = BiosTicks();
        if (!now) return false;
        // The count starts again from 0 at midnight; a count that went back has passed the wait too.
        if (*now < *start || *now - *start >= ticks) return true;
    }
    return false;
}

bool QemuMonitor::WaitOutKeyPromptPause() {
    // The BIOS clock runs at about 18.2 ticks a second, hence 182 / 10000 per millisecond, and the
    // 1 makes up for the division rounding down. A pause of 500 ms would give 9 + 1 = 10 ticks,
    // and the wait below would then last 20.
    constexpr std::uint32_t kPauseTicks = AUTHEN_KEY_PROMPT_PAUSE_MS * 182 / 10000 + 1;
    return WaitForBiosTicks(2 * kPauseTicks, 30);
}

bool QemuMonitor::WaitForScreen(const std::function<bool(const DosScreen&)>& ready, double seconds) {
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < deadline) {
        // Each look holds the machine up: QEMU's monitor and the machine's port and disk accesses take
        // turns, so a machine looked at too often (at a boot's disk probe, in a run over large
        // files) makes hardly any progress.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const std::optional<DosScreen> screen = Screen();
        // A failed read means that the monitor no longer answers, so the wait ends at once and
        // does not use up its time.
        if (!screen) return false;
        if (ready(*screen)) return true;
    }
    return false;
}

bool QemuMonitor::WaitForText(const std::string& text, double seconds) {
    // Capturing `text` by reference is enough, since WaitForScreen is done with the function
    // before this call returns.
    return WaitForScreen([&text](const DosScreen& screen) { return screen.Shows(text); }, seconds);
}

bool RunInFreeDos(const std::string& folder, const std::vector<std::string>& commands,
                  const FreeDosOptions& options) {
    const TempFolder work;
    const bool onFloppy = options.drive == CaseDrive::Floppy;
    // START comes ahead of the drive change and the case's commands, so the host learns that the
    // boot is over before any of them runs. END comes last and ends QEMU with kBatchEndedStatus; a
    // batch that hangs does not get there.
    std::string autoexec =
        std::string("@echo off\r\nA:\\QEMUSIG START\r\n") + (onFloppy ? "B:" : "C:") + "\r\ncd \\\r\n";
    for (const std::string& command : commands) autoexec += command + "\r\n";
    autoexec += "A:\\QEMUSIG END\r\n";
    // On failure the case's folder has not been touched yet and keeps its contents.
    if (!MakeBootFloppy(work / "A.IMG", autoexec, work.path())) return false;

    const std::string image = work / (onFloppy ? "B.IMG" : "C.IMG");
    std::string drive = image;
    if (onFloppy) {
        // A floppy has no partition table, so its file system starts at byte 0 and the bare image
        // path serves as the mtools drive name. The -C option creates the image file.
        RunIn(work.path(), AUTHEN_MKFS_FAT, {"-C", "-F", "12", "-n", "CASE", image, kFloppyKiB});
    } else {
        drive = MakeHardDisk(work.path(), image, FolderBytes(folder));
    }
    CopyIn(work.path(), folder, drive);
    // The attribute can be set once the files are on the drive, so this follows CopyIn.
    for (const std::string& name : options.readOnly) {
        Mtools(work.path(), "mattrib", {"-i", drive, "+r", "::/" + name});
    }
    if (options.full) {
        fs::create_directory(work / "FILL");
        // The size is read after the case's files are in place, so the filler takes exactly what
        // they leave. Its entry goes into the root directory, which has a fixed place on FAT12 and
        // FAT16 and uses no cluster. CopyBack later brings FILLER.BIN into the case's folder with
        // the rest.
        WriteFileBytes(work / "FILL/FILLER.BIN", std::string(FreeBytes(work.path(), drive), '\x5A'));
        CopyIn(work.path(), work / "FILL", drive);
    }

    const std::string monitor = work / "MONITOR";
    std::vector<std::string> arguments = {AUTHEN_QEMU,
                                          "-display",
                                          "none",
                                          "-m",
                                          "4",
                                          "-boot",
                                          "a",
                                          "-drive",
                                          "if=floppy,index=0,format=raw,file=" + work / "A.IMG",
                                          "-device",
                                          "isa-debug-exit,iobase=0xf4,iosize=0x04",
                                          "-chardev",
                                          "file,id=signal,path=" + work / "SIGNAL",
                                          "-device",
                                          "isa-debugcon,iobase=0xe9,chardev=signal",
                                          "-monitor",
                                          "unix:" + monitor + ",server,nowait",
                                          "-serial",
                                          "none",
                                          "-parallel",
                                          "none",
                                          "-net",
                                          "none"};
    arguments.push_back("-drive");
    // Write protection is passed on for the floppy alone; with the hard disk the option has no
    // effect.
    arguments.push_back(onFloppy ? "if=floppy,index=1,format=raw,file=" + image +
                                       (options.writeProtected ? ",readonly=on" : "")
                                 : "if=ide,index=0,format=raw,file=" + image);
    // One deadline covers the connection, the boot and the wait for the batch's end. The making of
    // the images comes before it and is not counted, and the waits inside a script have limits of
    // their own.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(options.timeLimitSeconds);
    const pid_t qemu = StartQemu(arguments, work / "QEMU.LOG");
    const int socket = ConnectMonitor(monitor, deadline);
    QemuMonitor machine(socket, work / "SCREEN.BIN");
    // A look at the machine while the kernel probes its disks can stall the boot for good.
    const bool started = socket >= 0 && machine.ReadUntilPrompt() && WaitForStart(work / "SIGNAL", deadline);
    // The greeting's prompt has to be read before the first command, or Send would take it for the
    // answer to that command. The script runs only once the batch has signalled its start.
    bool scriptSucceeded = started;
    if (scriptSucceeded && options.script) scriptSucceeded = options.script(machine);
    int status = -1;
    if (scriptSucceeded) status = WaitForQemu(qemu, deadline);
    // -1 covers three cases: the batch did not start, the script returned false, or the deadline
    // passed.
    if (status == -1) {
        // What the machine shows tells why it did not get to the end.
        const std::optional<DosScreen> screen = machine.Screen();
        if (started) {
            std::fprintf(stderr, "FreeDOS did not reach the batch's end; its screen:\n");
        } else {
            std::fprintf(
                stderr,
                "FreeDOS did not boot to AUTOEXEC.BAT within %d s from the floppy %s (is it a FreeDOS "
                "boot floppy whose AUTOEXEC.BAT FreeCOM runs?); the screen:\n",
                options.timeLimitSeconds, AUTHEN_FREEDOS_IMAGE);
        }
        // Without a screen, for example when the monitor could not be reached, no rows are
        // printed.
        for (int row = 0; screen && row < screen->rows; ++row) {
            std::fprintf(stderr, "|%s\n", screen->Text(row).c_str());
        }
        kill(qemu, SIGKILL);
        // Waiting for the killed process leaves no zombie and makes sure that QEMU has let go of
        // the image before CopyBack reads it.
        waitpid(qemu, nullptr, 0);
        std::fprintf(stderr, "%s", ReadFileBytes(work / "QEMU.LOG").value_or("").c_str());
    }
    if (socket >= 0) close(socket);
    // The files come back after a failed run too, so `folder` shows how far the batch got. QEMU
    // has ended on both paths by now.
    CopyBack(work.path(), drive, folder);
    // A successful script is not enough: QEMU must also have ended through the debug-exit port,
    // and any other status counts as a failure.
    return scriptSucceeded && status == kBatchEndedStatus;
}

bool RunOnFreeDos(const std::string& folder, const std::vector<std::string>& commands) {
    return RunInFreeDos(folder, commands);
}
