// CurrentDriveIsCdRom on the host: the DOS layer answers a write to a CD-ROM's file system, as to any
// read-only place, with the write-protect code, so no drive needs asking.
#include "platform/cd_rom_drive.h"

bool CurrentDriveIsCdRom() { return false; }
