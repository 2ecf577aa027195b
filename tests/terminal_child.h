// Runs a piece of the program in a child process on a pseudo-terminal of a chosen size, or with
// standard output in a file and no controlling terminal, and gives back what it wrote and how it ended.
#pragma once

#include <termios.h>

#include <functional>
#include <string>

struct TerminalOptions {
    unsigned short columns = 20;
    unsigned short rows = 6;
    bool outputToFile = false;   // standard output to a file; the pty stays the controlling terminal
    bool inputFromNull = false;  // standard input from /dev/null instead of the pty
    // Keys are typed while this text is the last that the terminal has shown.
    std::string typeAfter;
    // Sent to the child once, as soon as this text is the last that the terminal has shown.
    int signal = 0;
    std::string signalAfter;
    // Typed mid-run: the terminal's output is stopped (XOFF) before the child starts, so the child
    // cannot get past its first write; these keys are typed once the terminal's echo has gone off,
    // and then output resumes (XON). A child that never turns echo off runs into the deadline.
    std::string typeWhileHeld;
};

struct TerminalRun {
    bool exited = false;  // false: killed by a signal, crashed or timed out
    int exitCode = -1;
    int signal = 0;                // the signal that ended the child, if one did (SIGKILL at the deadline)
    std::string terminal;          // bytes the pty received, output processing off so they arrive as written
    std::string file;              // standard output when it went to a file
    tcflag_t finalLocalModes = 0;  // the pty's c_lflag after the child ended
};

// The pty starts in its default cooked mode (echo and line editing on) with output processing off.
TerminalRun RunOnTerminal(const TerminalOptions& options, const std::function<void()>& body);

// Standard output to a file, standard input from /dev/null, in a new session without a controlling
// terminal, so nothing can reach the terminal of whoever runs the tests.
TerminalRun RunRedirected(const std::function<void()>& body);
