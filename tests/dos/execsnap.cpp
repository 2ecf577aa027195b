// EXECSNAP BREAK REPORT PROGRAM [TAIL]: starts PROGRAM (a full name, extension included) through
// INT 21h AX=4B00h with TAIL as its command tail, as a calling product starts it, and writes to
// REPORT what EXEC and the program's end gave and the machine before and after: the interrupt
// vector table, Ctrl-Break checking (set to BREAK, 0 or 1, before the start), the largest free
// memory block and the memory control block chain (layout in exec_snapshot.h). Puts back the
// Ctrl-Break state it found once the report is written. Errorlevel 1 on a malformed tail or when REPORT
// cannot be written.
#include "tests/dos/exec_snapshot.h"
#include "tests/dos/helper_dos.h"

extern "C" {
extern char __stack_top[];
// EXEC under DOS 2 keeps no register, not even SS:SP: the stack pointer is kept in the image.
std::uint32_t savedStackPointer;
}

namespace {

constexpr std::uint16_t kParagraphBytes = 16;
constexpr std::uint16_t kTailCapacity = 126;
constexpr std::uint16_t kNameCapacity = 80;
constexpr std::uint16_t kFirstFcbOffset = 0x5C;
constexpr std::uint16_t kSecondFcbOffset = 0x6C;
constexpr std::uint8_t kTailEnd = 0x0D;

struct FarPointer {
    std::uint16_t offset;
    std::uint16_t segment;
};

// The EXEC parameter block: environment (0: a copy of ours), command tail, the two FCBs.
struct ExecParameters {
    std::uint16_t environment;
    FarPointer tail;
    FarPointer firstFcb;
    FarPointer secondFcb;
};

struct CommandTail {
    std::uint8_t length;
    char text[kTailCapacity + 1];  // then 0Dh
};

ExecReport report;
CommandTail childTail;
ExecParameters parameters;
char reportName[kNameCapacity];
char programName[kNameCapacity];

std::uint16_t OwnSegment() {
    std::uint16_t segment;
    asm volatile("movw %%ds, %0" : "=r"(segment));
    return segment;
}

std::uint16_t Offset(const void* address) {
    return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(address));
}

// The block from the PSP to the top of the stack is all this program keeps: the rest is for the child.
bool ShrinkOwnBlock() {
    bool carry;
    std::uint16_t ax = 0x4A00;
    const auto paragraphs = static_cast<std::uint16_t>(
        (reinterpret_cast<std::uintptr_t>(__stack_top) + kParagraphBytes - 1) / kParagraphBytes);
    asm volatile("int $0x21" : "=@ccc"(carry), "+a"(ax) : "b"(paragraphs) : "memory");
    return !carry;
}

std::uint8_t BreakChecking() {
    std::uint16_t ax = 0x3300;
    std::uint16_t dx = 0;
    asm volatile("int $0x21" : "+a"(ax), "+d"(dx) : : "cc");
    return static_cast<std::uint8_t>(dx);
}

void SetBreakChecking(std::uint8_t state) {
    std::uint16_t ax = 0x3301;
    std::uint16_t dx = state;
    asm volatile("int $0x21" : "+a"(ax), "+d"(dx) : : "cc");
}

// DOS's list of lists (AH=52h, ES:BX) holds the first control block's segment in the word before it.
std::uint16_t FirstMemoryBlock() {
    std::uint16_t offset;
    std::uint16_t segment;
    asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %1\n\tpopw %%es"
                 : "=b"(offset), "=r"(segment)
                 : "a"(0x5200)
                 : "cc", "memory");
    return PeekWord(segment, static_cast<std::uint16_t>(offset - 2));
}

void Snapshot(MachineSnapshot& snapshot) {
    for (std::uint16_t i = 0; i < sizeof(snapshot.vectors); ++i) snapshot.vectors[i] = PeekByte(0, i);
    snapshot.breakChecking = BreakChecking();

    bool carry;
    std::uint16_t ax = 0x4800;
    std::uint16_t bx = 0xFFFF;
    asm volatile("int $0x21" : "=@ccc"(carry), "+a"(ax), "+b"(bx) : : "memory");
    snapshot.largestFreeBlock = bx;
    snapshot.largestFreeError = carry ? ax : 0;

    std::uint16_t segment = FirstMemoryBlock();
    snapshot.blockCount = 0;
    while (snapshot.blockCount < kMaxMemoryBlocks) {
        MemoryBlock& block = snapshot.blocks[snapshot.blockCount++];
        block = {segment, PeekByte(segment, 0), 0, PeekWord(segment, 1), PeekWord(segment, 3)};
        if (block.type != 'M') break;
        segment = static_cast<std::uint16_t>(segment + block.paragraphs + 1);
    }
}

// The carry flag of EXEC survives the stack's return: MOV, CLI, STI and POP leave it alone.
std::uint16_t Exec() {
    bool carry;
    std::uint16_t ax = 0x4B00;
    const ExecParameters* block = &parameters;
    const char* name = programName;
    asm volatile(
        "pushl %%ebp\n\t"
        "pushl %%esi\n\t"
        "pushl %%edi\n\t"
        "movl %%esp, %%cs:savedStackPointer\n\t"
        "int $0x21\n\t"
        "cli\n\t"
        "movw %%cs, %%bp\n\t"
        "movw %%bp, %%ss\n\t"
        "movl %%cs:savedStackPointer, %%esp\n\t"
        "sti\n\t"
        "movw %%bp, %%ds\n\t"
        "movw %%bp, %%es\n\t"
        "popl %%edi\n\t"
        "popl %%esi\n\t"
        "popl %%ebp"
        : "=@ccc"(carry), "+a"(ax), "+b"(block), "+d"(name)
        :
        : "ecx", "memory");
    return carry ? ax : 0;
}

std::uint16_t ReturnCode() {
    std::uint16_t ax = 0x4D00;
    asm volatile("int $0x21" : "+a"(ax) : : "cc");
    return ax;
}

// Copies the next blank-separated word of the tail into `word` as an ASCIIZ name.
bool NextWord(const char* tail, std::uint8_t length, std::uint8_t& at, char* word) {
    while (at < length && tail[at] == ' ') ++at;
    std::uint16_t n = 0;
    while (at < length && tail[at] != ' ' && n + 1 < kNameCapacity) word[n++] = tail[at++];
    word[n] = 0;
    return n > 0;
}

}  // namespace

int HelperMain(const char* tail, std::uint8_t length) {
    std::uint8_t at = 0;
    char breakWord[kNameCapacity];
    if (!NextWord(tail, length, at, breakWord) || !NextWord(tail, length, at, reportName) ||
        !NextWord(tail, length, at, programName)) {
        return 1;
    }
    // The child's tail keeps the blank that leads it, as DOS's shell passes one.
    while (at < length && childTail.length < kTailCapacity) childTail.text[childTail.length++] = tail[at++];
    childTail.text[childTail.length] = static_cast<char>(kTailEnd);

    const std::uint16_t segment = OwnSegment();
    parameters = {0, {Offset(&childTail), segment}, {kFirstFcbOffset, segment}, {kSecondFcbOffset, segment}};
    if (!ShrinkOwnBlock()) return 1;

    const std::uint8_t breakFound = BreakChecking();
    SetBreakChecking(breakWord[0] == '1' ? 1 : 0);
    Snapshot(report.before);
    report.execError = Exec();
    Snapshot(report.after);
    report.returnCode = ReturnCode();

    // The report is written before checking is put back: a break the child left in the type-ahead
    // then meets DOS only once the report is safe.
    std::uint16_t handle;
    const bool created = DosCreate(reportName, handle);
    const bool written = created && DosWrite(handle, &report, sizeof(report));
    if (created) DosClose(handle);
    SetBreakChecking(breakFound);
    return written ? 0 : 1;
}
