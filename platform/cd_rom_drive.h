// Whether the current drive is a CD-ROM drive: the one read-only place that DOS names only by
// "access denied", the same code as for a read-only file or a full directory.
#pragma once

// DOS target: asks MSCDEX (INT 2Fh AX=150Bh) under DOS 3.10 or later; false without MSCDEX, and under
// an earlier DOS, where nothing need answer INT 2Fh. Host target: always false, since the host DOS
// layer names every read-only place by its own code, DOS's write-protect code (13h).
bool CurrentDriveIsCdRom();
