// The console, the same on every host: standard output and standard error
// written whole and at once, lines ended with the host's line end, and the
// ruler of the defaults listing in the line character the console shows.
// Truly host-independent: the two handles, the raw writes and the line
// character are the host files'.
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
    char chunk[3 * 64];
    // One byte, or the three of U+2500 in UTF-8.
    const char* line = host::consoleRuleCharacter();
    int width = line[1] != '\0' ? 3 : 1;
    while (count > 0) {
        int n = count < 64 ? count : 64;
        for (int i = 0; i < n; ++i) {
            if (width == 3)
                std::memcpy(chunk + 3 * i, line, 3);
            else
                chunk[i] = line[0];
        }
        writeConsole(chunk, n * width);
        count -= n;
    }
}

}  // namespace platform
