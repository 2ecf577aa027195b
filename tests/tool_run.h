// Runs of a command-line tool with chosen standard input, both output streams kept apart, and
// standard output to a chosen file (such as /dev/full).
#pragma once

#include <string>
#include <vector>

struct ToolRun {
    int exitCode = -1;  // -1: did not exit normally
    std::string output;
    std::string errors;
};

struct ToolInput {
    // Written to the tool's standard input through a pipe, in pieces of `pieceBytes` with a pause
    // after each, so that the tool's reads come back short; the pipe is closed after the last.
    std::string bytes;
    std::size_t pieceBytes = 4096;
    // Standard input comes from this file instead, when not empty.
    std::string inputPath;
    // Standard output goes to this file when not empty (and `output` stays empty).
    std::string outputPath;
    // Standard error goes where standard output goes (and `errors` stays empty), so that their order
    // shows.
    bool errorsToOutput = false;
    // The tool's limit of open descriptors (RLIMIT_NOFILE), when not 0.
    unsigned openFiles = 0;
};

// Runs `program` with `arguments` in `folder`, under a time limit of 20 s.
ToolRun RunTool(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& folder, const ToolInput& input = {});
