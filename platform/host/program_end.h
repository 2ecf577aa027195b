// The closing steps shared by the normal end and the fatal error report.
#pragma once

// Closes a result file still open and every handle of the host DOS layer, flushes the console, shows
// the key prompt when `keyPrompt` is set (callers pass it only after a full fatal report with standard
// input and output both terminals), hands the terminal back (scrolling area, attributes, modes) and
// exits with `exitCode`.
[[noreturn]] void TakeClosingSteps(bool keyPrompt, int exitCode);
