// The keyboard's terminal modes for the run: keys typed while the program runs wait unechoed, as
// they do in DOS's type-ahead buffer.
#pragma once

// Switches echo off on the terminal that the keys come from (standard input, else standard output)
// and keeps the modes found there for RestoreTerminalModes. Line mode, signals and flow control stay
// as they are. Does nothing when neither handle is a terminal or the program is not in its
// foreground, and nothing on a second call while the first one's modes are still kept.
void QuietenKeyboard();

// Puts back the modes that QuietenKeyboard found, once, and only while the program is still in the
// terminal's foreground (a background job would be stopped for it). Async-signal-safe.
void RestoreTerminalModes();
