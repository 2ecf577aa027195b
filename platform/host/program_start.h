// Host program start: what main does before the check run, and the facts it records for the run.
#pragma once

// Records the arguments (the command tail), asks whether standard input and standard output are
// terminals of the program's own (TerminalInForeground), and sets the signals and the terminal up for
// the run. Called once by main, after it has answered --help or --version (which need no start) and
// removed an earlier result file (which must come before anything that could fail here).
//
// Break checking is off for the run, so neither Ctrl-C (SIGINT) nor Ctrl-\ (SIGQUIT) stops it; a
// reader of standard output that goes away (SIGPIPE) costs only the text it would have read; a write
// past the file-size limit (SIGXFSZ) is a short write. When the program has a terminal of its own,
// every other asynchronous signal whose default ends the program (SIGTERM, SIGHUP, SIGALRM, SIGUSR1,
// SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO, SIGSTKFLT, SIGPWR and the real-time signals) ends it
// after the terminal is put back, by that same signal, so that whoever sent it sees the program ended
// by it; SIGTSTP stops it after the terminal is put back, and the continuation in the foreground
// takes the terminal again; SIGWINCH is noted for the console to follow (FollowNotedScreenResize).
// A signal that was ignored at start stays ignored. The synchronous faults keep their dispositions.
// Keys typed during the run are not echoed (QuietenKeyboard). No disposition is put back at the end.
void StartProgram(int argc, char** argv);

// Whether standard input / standard output was a terminal in the program's foreground at start
// (the DOS device check): a run in the background has no console.
bool StandardInputIsConsole();
bool StandardOutputIsConsole();

// The arguments recorded at start, program name excluded; none before StartProgram.
int ProgramArgumentCount();
const char* ProgramArgument(int index);
