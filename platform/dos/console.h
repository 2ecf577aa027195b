// The DOS side of the console: its part of program start.
#pragma once

// Takes the screen as found when it is in text mode 2, 3 or 7 (geometry from the BIOS data area),
// sets text mode 3 otherwise, starts the colours at light grey on black and takes the cursor from
// the BIOS. `outputIsConsole`: text goes to the screen; otherwise to DOS standard output.
void StartConsole(bool outputIsConsole);
