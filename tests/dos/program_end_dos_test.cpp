// What the DOS checker leaves behind at each kind of end in DOSBox, seen by a parent of ours that
// starts it through EXEC as the calling product does.
#include <gtest/gtest.h>

#include "tests/dos/program_end_cases.h"

namespace {

TEST(CheckerProgramEnd, EveryEndStartedThroughExecLeavesVectorsBreakCheckingAndMemoryAsItFoundThem) {
    ExpectEveryEndThroughExecLeavesTheMachineAsFound(RunBatchInDosbox, "F:\\EXECSNAP", "E:\\AUTHEN.EXE");
}

}  // namespace
