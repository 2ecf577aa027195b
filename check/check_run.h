// The check run: the program's main routine, entered once after the platform start-up.
#pragma once

// The result file, in the current directory.
inline constexpr char kResultFileName[] = "314.159";

// Decodes the tables, clears the screen, checks the five support files in table order, reports in
// listing mode (command tail "L") or stays silent until the first failure (launch mode: the notice),
// and leaves the verdict in the result file 314.159. Ends the program; never returns. Each checker's
// start has removed an earlier 314.159 before it enters the run.
[[noreturn]] void CheckRun();
