// The ruler of the defaults listing, the same on every host: the DOS code
// page's horizontal line, or U+2500 where the console shows UTF-8.
// Truly host-independent: whether the console shows UTF-8 is the host file's.
#include <cstring>

#include "platform/host.h"
#include "platform/platform.h"

namespace platform {

void writeConsoleRule(int count) {
    static const char lineUtf8[] = "\xE2\x94\x80";
    char chunk[3 * 64];
    bool utf8 = host::consoleShowsUtf8();
    int width = utf8 ? 3 : 1;
    while (count > 0) {
        int n = count < 64 ? count : 64;
        for (int i = 0; i < n; ++i) {
            if (utf8)
                std::memcpy(chunk + 3 * i, lineUtf8, 3);
            else
                chunk[i] = '\xC4';
        }
        writeConsole(chunk, n * width);
        count -= n;
    }
}

}  // namespace platform
