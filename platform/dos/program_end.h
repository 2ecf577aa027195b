// The end that each DOS program defines for itself (platform/dos/authen/program_end.cpp,
// wordsum/dos/program_end.cpp), beside platform/program_end.h's.
#pragma once

// The closing steps after a fatal error report, with the key prompt when `keyPrompt` is set, and the
// exit code of the program's ends that it does not choose itself: 0 for the checker, whose every end
// gives 0; a tool's failure code.
[[noreturn]] void EndAfterFatalReport(bool keyPrompt);

// The program's own name, as its full fatal error report gives it: eight characters at most.
extern const char kModuleName[];
