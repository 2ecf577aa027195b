// The program's own handlers of INT 00h (divide error), 04h (overflow) and 24h (DOS critical error).
#pragma once

// Installs the critical-error check run after every interrupt the program issues, then saves the
// three vectors and points them at the program's handlers (program start). The closing steps put
// the vectors back.
void InstallInterruptHandlers();
