// Host program start: what main does before the check run, and the facts it records for the run.
#pragma once

// Records the arguments (the command tail), asks whether standard input and standard output are
// terminals, and ignores SIGINT for the run, as a DOS program with break checking off is not stopped
// by Ctrl-C. Called once, first thing in main.
void StartProgram(int argc, char** argv);

// Whether standard input / standard output was a terminal at start (the DOS device check).
bool StandardInputIsConsole();
bool StandardOutputIsConsole();

// The arguments recorded at start, program name excluded; none before StartProgram.
int ProgramArgumentCount();
const char* ProgramArgument(int index);

// Puts back the SIGINT disposition found at start (program end). Does nothing before StartProgram.
void RestoreBreakState();
