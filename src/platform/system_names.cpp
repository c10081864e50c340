// Names on the hosts whose drive letters, backslashes and current directories
// are the system's own (MS-DOS and Windows, whose sources.cmake build this
// file): a full name is the host's whole expansion where it fits a file name,
// no name lies beyond the drives' reach (so none is explained), and a drive
// nearer to a deep directory is made with subst.
#include "platform/host.h"
#include "platform/platform.h"

namespace platform {

bool expandFullPath(const char* name, int length, FileName& out) {
    out.clear();
    int n;
    const char* expansion = host::wholeExpansion(name, length, n);
    if (!expansion) return false;
    out.assign(expansion, n);
    return n <= FileName::capacity;
}

bool explainUnreachableName(const char*, int, const char*, LongText&) { return false; }

}  // namespace platform

namespace platform::host {

bool appendNearerDrive(LongText& text, const char* dosDirectory, int length) {
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        if (driveExists(letter)) continue;
        text.append("make a drive nearer to it: subst ");
        text.append(letter);
        text.append(": ");
        text.append(dosDirectory, length);
        return true;
    }
    return false;
}

}  // namespace platform::host
