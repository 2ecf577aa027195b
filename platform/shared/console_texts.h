// The texts both ports write alike: DOS's line end, which ends every line of the console and the
// reports on both targets, and the key prompt after a full fatal error report. The prompt's steps
// (the pause, the wait for a key) are each port's own.
#pragma once

inline constexpr char kLineEnd[] = "\r\n";
inline constexpr char kKeyPrompt[] = "Hit any key to return to system";
