// Runs a piece of the program that ends it (EndProgram, the fatal report) in a child process and
// gives back how it ended and every byte it wrote to standard output.
#pragma once

#include <functional>
#include <string>

struct ChildRun {
    bool exited = false;  // false: killed by a signal or crashed
    int exitCode = -1;
    std::string output;  // standard output, redirected to a file (so the stream form applies)
};

ChildRun RunInChild(const std::function<void()>& body);
