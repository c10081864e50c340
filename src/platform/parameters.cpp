// The program parameters, the same on every host: the words of the command
// tail, and parameter 0, the running program's own full name.
// Truly host-independent: the tail itself is the host file's.
#include "platform/host.h"
#include "platform/platform.h"

namespace platform {

int parameterCount() {
    int count = 0;
    const char* start;
    int length;
    while (host::findWord(count + 1, start, length)) ++count;
    return count;
}

void parameter(int index, Text<127>& out) {
    out.clear();
    if (index == 0) {
        FileName own;
        ownExecutableName(own);
        out.assign(own);
        return;
    }
    const char* start;
    int length;
    if (index > 0 && host::findWord(index, start, length)) out.assign(start, length);
}

}  // namespace platform
