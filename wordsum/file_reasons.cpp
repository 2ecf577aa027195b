// The DOS codes of a refused open turned back into the system's reasons.
#include "wordsum/file_reasons.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "dosfile/dos_interface.h"

const char* FileReason(const char* name, const FileSum& result, char (&text)[sizeof FileSum::report + 32]) {
    if (result.end != SumEnd::NotOpened) {
        return NotSummedReason(result, text);
    }
    switch (result.openCode) {
    case kFileNotFound:
    case kPathNotFound: return std::strerror(ENOENT);
    case kNoHandles: return std::strerror(EMFILE);
    case kAccessDenied: {
        // DOS has one code for every refusal of a name it found; a folder is the one worth telling
        // apart, as the system does when such a file is read.
        struct stat status {};
        const bool folder = ::stat(name, &status) == 0 && S_ISDIR(status.st_mode);
        return std::strerror(folder ? EISDIR : EACCES);
    }
    default: return NotSummedReason(result, text);
    }
}
