// The DOS stack proof over small call graphs of our own: the limit (the stack less its margin) to
// the byte, with the handler that arrives on top counted; and every graph it must refuse to prove.
// The real programs are proved at each of their links.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/program_run.h"
#include "tests/tool_run.h"

namespace {

std::string Node(const std::string& name, const std::string& figure) {
    std::string label = "void " + name + "()\\nx.cpp:1:1";
    if (!figure.empty()) {
        label += "\\n" + figure;
    }
    return "node: { title: \"" + name + "\" label: \"" + label + "\" }\n";
}

std::string Edge(const std::string& from, const std::string& to) {
    return "edge: { sourcename: \"" + from + "\" targetname: \"" + to + "\" label: \"x.cpp:2:2\" }\n";
}

// The functions that the stated assembly routines call, each with a small figure.
std::string Base() {
    return Node("ProcessorFault", "12 bytes (static)") + Node("CriticalErrorAnswer", "20 bytes (static)");
}

ToolRun Check(const std::string& graph, const std::string& stackBytes = "2048") {
    TempFolder folder;
    std::ofstream(folder / "x.ci") << Base() << graph;
    return RunTool(AUTHEN_DOS_STACK_CHECK, {"TEST.EXE", stackBytes, "512", folder / "x.o"}, folder.path());
}

// The program stack of 2048 bytes keeps 256 free: 1792 bytes for the deepest chain, here the entry
// code's 4, the main routine's own and the 6 bytes of a divide error's frame on top.
TEST(DosStackCheck, TheDeepestChainMayReachTheLimitAndNoFurther) {
    const ToolRun fits = Check(Node("DosProgramEntry", "1782 bytes (static)"));
    EXPECT_EQ(fits.exitCode, 0) << fits.errors;
    EXPECT_NE(fits.output.find("TEST.EXE stack: 1792 of 2048 bytes at the deepest (limit 1792"),
              std::string::npos)
        << fits.output;

    const ToolRun passes = Check(Node("DosProgramEntry", "1783 bytes (static)"));
    EXPECT_EQ(passes.exitCode, 1);
    EXPECT_NE(passes.errors.find("1793 bytes pass the limit of 1792"), std::string::npos) << passes.errors;
}

TEST(DosStackCheck, CallsThroughTheListedPointerCountTheirTargets) {
    const ToolRun run =
        Check(Node("DosProgramEntry", "4 bytes (static)") + Edge("DosProgramEntry", "IssueInterrupt") +
              Node("IssueInterrupt", "16 bytes (static)") + Edge("IssueInterrupt", "__indirect_call") +
              Node("CheckCriticalError", "1000 bytes (static)"));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.output.find("stack: 1030 of 2048"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("IssueInterrupt 16 > CheckCriticalError 1000"), std::string::npos)
        << run.output;
}

TEST(DosStackCheck, RefusesWhatItCannotProve) {
    struct Case {
        const char* what;
        std::string graph;
        const char* complaint;
    };
    const Case cases[] = {
        {"a loop",
         Node("DosProgramEntry", "4 bytes (static)") + Edge("DosProgramEntry", "Report") +
             Node("Report", "8 bytes (static)") + Edge("Report", "DosProgramEntry"),
         "a chain calls itself again, so no depth can be proved: DosProgramEntry > Report > DosProgramEntry"},
        {"an unlisted pointer",
         Node("DosProgramEntry", "4 bytes (static)") + Edge("DosProgramEntry", "__indirect_call"),
         "DosProgramEntry calls through a pointer that the stated list does not resolve"},
        {"a function without a figure",
         Node("DosProgramEntry", "4 bytes (static)") + Edge("DosProgramEntry", "Elsewhere") +
             Node("Elsewhere", ""),
         "no stack figure for Elsewhere"},
        {"an unbounded use", Node("DosProgramEntry", "4 bytes (dynamic)"),
         "DosProgramEntry uses a stack GCC cannot bound"},
        {"a missing graph", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run =
            c.complaint != nullptr
                ? Check(c.graph)
                : RunTool(AUTHEN_DOS_STACK_CHECK, {"TEST.EXE", "2048", "512", "/nonexistent/x.o"}, "/");
        EXPECT_EQ(run.exitCode, 1);
        if (c.complaint != nullptr) {
            EXPECT_NE(run.errors.find(c.complaint), std::string::npos) << run.errors;
        }
    }
}

}  // namespace
