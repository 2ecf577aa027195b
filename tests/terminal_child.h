// Runs a piece of the program in a child process on a pseudo-terminal of a chosen size, or with
// standard output in a file and no controlling terminal, and gives back what it wrote and how it ended.
#pragma once

#include <termios.h>

#include <functional>
#include <string>

// How the body runs on the pseudo-terminal. As the session leader it is the terminal's foreground,
// in a process group that no shell watches (the kernel then never stops it for SIGTSTP). As a job,
// a small shell leads the session and runs the body in a process group of its own, which it puts in
// the terminal's foreground or leaves in the background (`cmd &`).
enum class TerminalJob { SessionLeader, Foreground, Background };

// Written to the terminal by the shell when its job stops, before the shell continues it: the
// terminal's local modes (c_lflag) in decimal, then '>'. RunOnTerminal takes it out of the bytes.
inline const std::string kJobStoppedMark = "<stopped lflag=";

struct TerminalOptions {
    unsigned short columns = 20;
    unsigned short rows = 6;
    bool outputToFile = false;   // standard output to a file; the pty stays the controlling terminal
    bool inputFromNull = false;  // standard input from /dev/null instead of the pty
    // The child's TERM, NO_COLOR and TERMINFO (a folder of compiled entries); nullptr: unset.
    const char* term = "xterm-256color";
    const char* noColor = nullptr;
    const char* terminfo = nullptr;
    TerminalJob job = TerminalJob::SessionLeader;
    bool tostop = false;  // `stty tostop`: a background job that writes to the terminal is stopped
    // The shell continues a stopped job in the foreground, or in the background (`bg`, keeping the
    // terminal); a job continued in the background that stops again is given the foreground and
    // continued once more (`fg`) when `foregroundAtSecondStop`. Any further stop ends the job (SIGKILL).
    bool continueInBackground = false;
    bool foregroundAtSecondStop = false;
    // `keys` are typed while `typeAfter` is the last text that the terminal has shown, once it has
    // been for `typeAfterMilliseconds`.
    std::string typeAfter;
    std::string keys = "k";
    int typeAfterMilliseconds = 0;
    bool typeOnce = false;  // `keys` are typed once only, not again at each look while the text stays last
    // Added to the pty's local modes before the child starts (`stty echonl`: ECHONL).
    tcflag_t localModesSet = 0;
    // Sent to the terminal's foreground process group once, as soon as this text is the last that
    // the terminal has shown; typed as its key (Ctrl-C, Ctrl-\, Ctrl-Z) when `signalTyped`.
    int signal = 0;
    std::string signalAfter;
    int signalAfterMilliseconds = 0;  // how long `signalAfter` has been the last text shown
    bool signalTyped = false;
    // Typed after the job was stopped and continued, from when the terminal's echo is off again until
    // the terminal shows more.
    std::string typeAfterContinue;
    // Sent to the job's process group once it was stopped and continued, when it has taken the
    // terminal back (echo off again).
    int signalAfterContinue = 0;
    // Typed mid-run: the terminal's output is stopped (XOFF) before the child starts, so the child
    // cannot get past its first write; these keys are typed once the terminal's echo has gone off,
    // and then output resumes (XON). A child that never turns echo off runs into the deadline.
    std::string typeWhileHeld;
    // The window's new size (0 rows: no resize), set once `resizeAfter` is the last text shown, or
    // without one while the output is held as for typeWhileHeld.
    unsigned short resizeColumns = 0;
    unsigned short resizeRows = 0;
    std::string resizeAfter;
    int resizeAfterMilliseconds = 0;  // how long `resizeAfter` has been the last text shown
    // The window's new size (0 rows: none), set by the shell while the job is stopped, before it
    // continues the job: a stopped job gets no SIGWINCH.
    unsigned short resizeWhileStoppedColumns = 0;
    unsigned short resizeWhileStoppedRows = 0;
};

struct TerminalRun {
    bool exited = false;  // false: killed by a signal, crashed or timed out
    int exitCode = -1;
    int signal = 0;                // the signal that ended the child, if one did (SIGKILL at the deadline)
    std::string terminal;          // bytes the pty received, output processing off so they arrive as written
    std::string file;              // standard output when it went to a file
    tcflag_t finalLocalModes = 0;  // the pty's c_lflag after the child ended
    bool typedAfter = false;       // `keys` were typed after `typeAfter` before the child ended
    bool stopped = false;          // the job stopped (and was continued) at least once
    std::string atStop;            // the bytes the pty had received when the job stopped
    tcflag_t localModesAtStop = 0;
};

// The pty starts in its default cooked mode (echo and line editing on) with output processing off.
TerminalRun RunOnTerminal(const TerminalOptions& options, const std::function<void()>& body);

// Standard output to a file, standard input from /dev/null, in a new session without a controlling
// terminal, so nothing can reach the terminal of whoever runs the tests.
TerminalRun RunRedirected(const std::function<void()>& body);
