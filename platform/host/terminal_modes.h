// The keyboard's terminal modes for the run: keys typed while the program runs wait unechoed, as
// they do in DOS's type-ahead buffer. The program touches a terminal only while it is in that
// terminal's foreground: a background job's changes would be the foreground job's loss.
#pragma once

// Whether `fd` is the program's controlling terminal with the program's process group in its
// foreground. A terminal that is not the controlling one has no foreground for the program and
// counts as none. Async-signal-safe.
bool TerminalInForeground(int fd);

// Switches echo off on `terminal` (standard input, or standard output when input is not a terminal
// of ours; -1: none) and keeps the modes found there for RestoreTerminalModes. Line mode, signals
// and flow control stay as they are. Does nothing on a second call while the first one's modes are
// still kept.
void QuietenKeyboard(int terminal);

// Puts back the modes that QuietenKeyboard found, once, and only while the program is still in the
// terminal's foreground (a background job would be stopped for it). Async-signal-safe.
void RestoreTerminalModes();

// Before a stop (SIGTSTP): keeps the modes in effect, the key prompt's included, and puts back the
// modes found at start, in the foreground only. Async-signal-safe.
void HandBackTerminalModes();

// After a stop (SIGCONT): puts back the modes that HandBackTerminalModes kept, once the program is in
// the terminal's foreground again; nothing while it runs in the background. Async-signal-safe.
void TakeBackTerminalModes();
