// The console, the same on every host: standard output and standard error
// written whole and at once, lines ended with the host's line end, and the
// ruler of the defaults listing: the DOS code page's horizontal line, or
// U+2500 where the console shows UTF-8.
// Truly host-independent: the two handles, the raw writes and whether the
// console shows UTF-8 are the host files'.
#include <cstring>

#include "platform/host.h"
#include "platform/platform.h"

namespace platform {

namespace {

// A console that cannot be written to (a closed pipe, a full disk) takes what
// it takes; the run goes on.
void writeLineEnd(intptr_t handle) {
    host::writeWhole(handle, host::lineEnd, static_cast<int>(std::strlen(host::lineEnd)));
}

}  // namespace

void writeConsole(const char* bytes, int count) { host::writeWhole(host::standardOutput(), bytes, count); }

void writeConsoleLineEnd() { writeLineEnd(host::standardOutput()); }

void writeDiagnostic(const char* bytes, int count) {
    host::writeWhole(host::standardError(), bytes, count);
    writeLineEnd(host::standardError());
}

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
