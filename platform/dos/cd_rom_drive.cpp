// CurrentDriveIsCdRom on DOS: MSCDEX's drive check.
#include "platform/cd_rom_drive.h"

#include "platform/dos/machine_state.h"
#include "platform/shared/dos_call.h"

namespace {

// MSCDEX is a network redirector, which DOS supports from 3.10 on.
constexpr std::uint16_t kFirstVersionWithMscdex = 0x030A;
constexpr std::uint16_t kCdRomDriveCheck = 0x150B;
constexpr std::uint16_t kMscdexSignature = 0xADAD;

}  // namespace

bool CurrentDriveIsCdRom() {
    if (DosVersion() < kFirstVersionWithMscdex) {
        return false;
    }
    // 19h never fails, and MSCDEX's check answers in BX and AX alone: no carry to read.
    const std::uint8_t drive = LowByte(ReportingDosCall(DosFunction(kGetCurrentDrive)).ax);
    const DosRegisters& answer = ReportingInterruptCall(kMultiplexInterrupt, kCdRomDriveCheck, 0, drive);
    // Without MSCDEX the interrupt comes back with BX as it went and AX still 150Bh.
    return Word(answer.bx) == kMscdexSignature && answer.ax != 0;
}
