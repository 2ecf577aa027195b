// Proves at link time that a DOS program's deepest call chain fits its stack: reads the call graph
// that GCC writes for each object (-fcallgraph-info=su: every function's stack use and the calls it
// makes), adds the facts no object holds (the assembly routines, the calls through pointers, the
// handlers that arrive on top of a chain), and fails when a chain comes nearer than kMarginBytes to
// the end of its stack.
//
//   dos_stack_check PROGRAM STACK_BYTES CRITICAL_ERROR_STACK_BYTES OBJECT...
//
// An object x.o's call graph is x.ci beside it; a name that ends in .ci is read as it stands.
//
// Prints each stack's figure and its deepest chain; exits 1 when a chain does not fit, a call cannot
// be followed (a function without a figure, a call through a pointer not listed below, a stack use
// GCC cannot bound) or a chain calls itself again (no depth could then be proved).
//
// Adding a handler, as the Ctrl-Break handler (BreakEntry) was added: name its entry code in
// kAssemblyRoutines with the bytes it takes and the functions it calls, then say where it runs: in
// kEntries when it starts a chain of its own on a stack (as the divide-error handler does from the top
// of the program's stack), in kArrivals when it runs on top of whatever chain the program is in at an
// interrupt (as the Ctrl-Break handler does, which DOS calls on the program's stack), or both. A new
// call through a pointer goes into kPointerCalls with every function the pointer can hold.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// What no list can name comes out of the margin: the BIOS's own interrupts (the timer, the keyboard)
// arrive on whatever stack is in use, at any moment.
constexpr unsigned kMarginBytes = 256;

// What a software interrupt takes of its caller's stack: the 6-byte frame, and the nine registers
// that DOS saves there (18 bytes) before it moves to a stack of its own; the video BIOS and the
// multiplex handlers run on the caller's stack, and 40 bytes more are allowed for them.
constexpr unsigned kInterruptBytes = 6 + 18 + 40;
constexpr const char* kInterrupt = "(software interrupt)";

enum class Stack { Program, CriticalError };

// Routines written in assembly: the bytes each takes of its stack itself (the return address that
// its caller's call pushed included, as GCC counts it), and what it calls or jumps to.
struct AssemblyRoutine {
    const char* name;
    unsigned bytes;
    std::vector<const char*> calls;
};
const AssemblyRoutine kAssemblyRoutines[] = {
    // platform/dos/program_start.cpp: two flag words at most before its call; no return address
    // (DOS jumps in).
    {"_start", 4, {kInterrupt, "DosProgramEntry", "EndBefore386"}},
    // Each program's before_386.cpp, reached by a jump: nothing but its interrupts.
    {"EndBefore386", 0, {kInterrupt}},
    // platform/dos/interrupt.cpp: the return address, four double words and three words saved, two
    // more words that it pops before the interrupt.
    {"IssueInterruptStub", 4 + 4 * 4 + 3 * 2, {kInterrupt}},
    // platform/dos/interrupt_handlers.cpp: on the critical-error stack, only its call (its register
    // saves go to DOS's stack).
    {"CriticalErrorEntry", 0, {"CriticalErrorAnswer"}},
    // platform/dos/interrupt_handlers.cpp: from the top of the program's stack, the two double-word
    // arguments of its call.
    {"ProcessorFaultEntry", 2 * 4, {"ProcessorFault"}},
    // platform/dos/interrupt_handlers.cpp: the Ctrl-Break handler returns at once.
    {"BreakEntry", 0, {}},
    {kInterrupt, kInterruptBytes, {}},
};

// Calls through a pointer, by the function that makes them: every function the pointer can hold.
struct PointerCall {
    const char* caller;
    std::vector<const char*> targets;
};
const PointerCall kPointerCalls[] = {
    // The critical-error check that the start-up installs (SetCriticalErrorCheck).
    {"IssueInterrupt", {"NoCheck", "CheckCriticalError"}},
    {"IssueInterruptRefusingCriticalError", {"NoCheck", "CheckCriticalError"}},
    // WORDSUM.EXE's name forms (wordsum/name_forms.cpp), given its line's AppendBytes.
    {"AppendEscapedName", {"AppendBytes"}},
    {"AppendQuotedName", {"AppendBytes"}},
};

// Where a chain starts: the program's entry, and handlers that leave the stack they arrive on.
struct Entry {
    const char* routine;
    Stack stack;
};
const Entry kEntries[] = {
    {"_start", Stack::Program},
    {"ProcessorFaultEntry", Stack::Program},
    {"CriticalErrorEntry", Stack::CriticalError},
};

// What arrives on top of the program's deepest chain at an interrupt, and how many bytes it takes
// there before it leaves (its chain, if it stays, counted as well).
struct Arrival {
    const char* what;
    unsigned bytes;
    const char* routine;  // nullptr: it runs nothing on this stack
};
const Arrival kArrivals[] = {
    // INT 00h and 04h push their frame on the current stack before the handler moves to the top.
    {"divide error or overflow", 6, nullptr},
    // DOS issues INT 23h on the program's stack as it stood at the INT 21h call it acts in.
    {"Ctrl-C or Ctrl-Break", 6, "BreakEntry"},
};

struct Function {
    std::string name;  // the name alone, as the lists above give it
    unsigned bytes = 0;
    bool sized = false;
    bool unbounded = false;
    std::set<std::string> calls;
};

std::map<std::string, Function> functions;  // by GCC's title (mangled, file-prefixed when local)
std::map<std::string, std::set<std::string>> titlesByName;
bool failed = false;

void Fail(const std::string& message) {
    std::fprintf(stderr, "dos_stack_check: %s\n", message.c_str());
    failed = true;
}

// The text of `key: "..."` in a line of the graph, escapes kept.
std::string Field(const std::string& line, const std::string& key) {
    const std::string open = key + ": \"";
    const auto start = line.find(open);
    if (start == std::string::npos) {
        return {};
    }
    std::string value;
    for (auto i = start + open.size(); i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            value += line[i];
            ++i;
        }
        value += line[i];
    }
    return value;
}

// "const DosRegisters& {anonymous}::Loaded(uint16_t, ...)\nfile:line:col\n28 bytes (static)" gives
// "Loaded".
std::string NameOfLabel(const std::string& label) {
    std::string signature = label.substr(0, label.find("\\n"));
    signature = signature.substr(0, signature.find('('));
    const auto space = signature.rfind(' ');
    if (space != std::string::npos) {
        signature = signature.substr(space + 1);
    }
    const auto scope = signature.rfind("::");
    return scope == std::string::npos ? signature : signature.substr(scope + 2);
}

void ReadGraph(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        Fail("cannot read " + path + " (is the object built with -fcallgraph-info=su?)");
        return;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("node:", 0) == 0) {
            const std::string title = Field(line, "title");
            const std::string label = Field(line, "label");
            Function& function = functions[title];
            function.name = NameOfLabel(label);
            titlesByName[function.name].insert(title);
            unsigned bytes = 0;
            const auto figure = label.rfind("\\n");
            if (figure != std::string::npos &&
                std::sscanf(label.c_str() + figure + 2, "%u bytes", &bytes) == 1) {
                function.bytes = std::max(function.bytes, bytes);
                function.sized = true;
                // "dynamic" alone: a use GCC cannot bound (alloca, a variable-length array).
                if (label.find("(dynamic)") != std::string::npos) {
                    function.unbounded = true;
                }
            }
        } else if (line.rfind("edge:", 0) == 0) {
            functions[Field(line, "sourcename")].calls.insert(Field(line, "targetname"));
        }
    }
}

// The one title that a name of the lists above stands for.
std::string TitleOf(const std::string& name) {
    const auto found = titlesByName.find(name);
    if (found == titlesByName.end()) {
        return {};
    }
    if (found->second.size() > 1) {
        Fail("the name " + name + " stands for more than one function");
    }
    return *found->second.begin();
}

void AddStatedFacts() {
    for (const AssemblyRoutine& routine : kAssemblyRoutines) {
        const std::string title = TitleOf(routine.name).empty() ? routine.name : TitleOf(routine.name);
        Function& function = functions[title];
        function.name = routine.name;
        titlesByName[routine.name].insert(title);
        function.bytes = routine.bytes;
        function.sized = true;
        for (const char* callee : routine.calls) {
            const std::string calleeTitle = TitleOf(callee);
            function.calls.insert(calleeTitle.empty() ? std::string(callee) : calleeTitle);
        }
    }
    for (auto& [title, function] : functions) {
        if (function.calls.erase("__indirect_call") == 0) {
            continue;
        }
        const PointerCall* listed = nullptr;
        for (const PointerCall& call : kPointerCalls) {
            if (function.name == call.caller) {
                listed = &call;
            }
        }
        if (listed == nullptr) {
            Fail(function.name + " calls through a pointer that the stated list does not resolve");
            continue;
        }
        for (const char* target : listed->targets) {
            const std::string targetTitle = TitleOf(target);
            if (!targetTitle.empty()) {
                function.calls.insert(targetTitle);
            }
        }
    }
}

struct Depth {
    unsigned bytes = 0;
    std::vector<std::string> chain;
};

std::map<std::string, Depth> depths;
std::vector<std::string> walking;

// The deepest chain from `title`: its own bytes and the deepest of its callees'.
Depth Deepest(const std::string& title) {
    if (const auto known = depths.find(title); known != depths.end()) {
        return known->second;
    }
    const Function& function = functions[title];
    const std::string name = function.name.empty() ? title : function.name;
    if (std::find(walking.begin(), walking.end(), title) != walking.end()) {
        std::string loop;
        for (auto i = std::find(walking.begin(), walking.end(), title); i != walking.end(); ++i) {
            loop += functions[*i].name + " > ";
        }
        Fail("a chain calls itself again, so no depth can be proved: " + loop + name);
        return {};
    }
    if (!function.sized) {
        Fail("no stack figure for " + name + ": name it among the assembly routines if it is one");
    }
    if (function.unbounded) {
        Fail(name + " uses a stack GCC cannot bound");
    }
    walking.push_back(title);
    Depth deepest;
    for (const std::string& callee : function.calls) {
        Depth below = Deepest(callee);
        if (below.bytes > deepest.bytes || deepest.chain.empty()) {
            deepest = below;
        }
    }
    walking.pop_back();
    deepest.bytes += function.bytes;
    deepest.chain.insert(deepest.chain.begin(), name + " " + std::to_string(function.bytes));
    depths[title] = deepest;
    return deepest;
}

std::string Chain(const Depth& depth) {
    std::string text;
    for (const std::string& step : depth.chain) {
        text += (text.empty() ? "" : " > ") + step;
    }
    return text;
}

void Report(const std::string& program, const char* what, const Depth& depth, unsigned stackBytes) {
    const unsigned limit = stackBytes > kMarginBytes ? stackBytes - kMarginBytes : 0;
    std::printf("%s %s: %u of %u bytes at the deepest (limit %u, %u kept free): %s\n", program.c_str(), what,
                depth.bytes, stackBytes, limit, kMarginBytes, Chain(depth).c_str());
    if (depth.bytes > limit) {
        Fail(program + " " + what + ": " + std::to_string(depth.bytes) + " bytes pass the limit of " +
             std::to_string(limit));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: dos_stack_check PROGRAM STACK_BYTES CRITICAL_ERROR_STACK_BYTES OBJECT...\n");
        return 2;
    }
    const std::string program = argv[1];
    const auto programStack = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 0));
    const auto criticalStack = static_cast<unsigned>(std::strtoul(argv[3], nullptr, 0));
    for (int i = 4; i < argc; ++i) {
        std::string path = argv[i];
        if (path.size() > 2 && path.compare(path.size() - 2, 2, ".o") == 0) {
            path.replace(path.size() - 2, 2, ".ci");
        }
        ReadGraph(path);
    }
    AddStatedFacts();

    Depth programDeepest;
    Depth criticalDeepest;
    for (const Entry& entry : kEntries) {
        const Depth depth = Deepest(TitleOf(entry.routine));
        Depth& deepest = entry.stack == Stack::Program ? programDeepest : criticalDeepest;
        if (depth.bytes > deepest.bytes) {
            deepest = depth;
        }
    }
    for (const Arrival& arrival : kArrivals) {
        Depth onTop = depths[TitleOf("_start")];
        onTop.bytes += arrival.bytes;
        onTop.chain.push_back(std::string(arrival.what) + " " + std::to_string(arrival.bytes));
        if (arrival.routine != nullptr) {
            const Depth handler = Deepest(TitleOf(arrival.routine));
            onTop.bytes += handler.bytes;
            onTop.chain.insert(onTop.chain.end(), handler.chain.begin(), handler.chain.end());
        }
        if (onTop.bytes > programDeepest.bytes) {
            programDeepest = onTop;
        }
    }
    Report(program, "stack", programDeepest, programStack);
    Report(program, "critical-error stack", criticalDeepest, criticalStack);
    return failed ? 1 : 0;
}
