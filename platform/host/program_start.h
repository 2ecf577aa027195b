// Host program start: what main does before the check run, and the facts it records for the run.
#pragma once

// Records the arguments (the command tail), asks whether standard input and standard output are
// terminals, and sets the signals and the terminal up for the run. Called once, first thing in main.
//
// Break checking is off for the run, so neither Ctrl-C (SIGINT) nor Ctrl-\ (SIGQUIT) stops it; a
// reader of standard output that goes away (SIGPIPE) costs only the text it would have read. SIGTERM
// and SIGHUP still end the program, after the terminal is put back, by that same signal, so that
// whoever sent it sees the program ended by it; a signal that was ignored at start stays ignored.
// Keys typed during the run are not echoed (QuietenKeyboard).
void StartProgram(int argc, char** argv);

// Whether standard input / standard output was a terminal at start (the DOS device check).
bool StandardInputIsConsole();
bool StandardOutputIsConsole();

// The arguments recorded at start, program name excluded; none before StartProgram.
int ProgramArgumentCount();
const char* ProgramArgument(int index);

// Program end: puts back the terminal modes and then every signal disposition found at start.
// Does nothing for what StartProgram did not change. Async-signal-safe.
void RestoreStartState();
