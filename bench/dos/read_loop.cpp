// READLOOP FILE: opens FILE and reads it in 1024-byte pieces until a read returns fewer, doing nothing
// with the bytes: the floor under the word-sum tool's loop over the same file. Errorlevel 1 when the
// file cannot be opened or read.
#include "tests/dos/helper_dos.h"

namespace {

constexpr std::uint16_t kPieceBytes = 1024;

char name[128];
char piece[kPieceBytes];

}  // namespace

int HelperMain(const char* tail, std::uint8_t tailLength) {
    std::uint8_t i = 0;
    while (i < tailLength && tail[i] == ' ') ++i;
    std::uint16_t length = 0;
    while (i < tailLength && tail[i] != ' ' && tail[i] != '\r' && length + 1u < sizeof name) {
        name[length++] = tail[i++];
    }
    name[length] = '\0';
    std::uint16_t handle = 0;
    if (length == 0 || !DosOpenForReading(name, handle)) return 1;
    std::int32_t got;
    do {
        got = DosRead(handle, piece, kPieceBytes);
    } while (got == kPieceBytes);
    DosClose(handle);
    return got < 0 ? 1 : 0;
}
