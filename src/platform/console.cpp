// The console, the same on every host: standard output and standard error
// written whole and at once (or a message held to go out in one write),
// lines ended with the host's line end, and the ruler of the defaults listing
// in the line character the console shows.
// Truly host-independent: the two handles, the raw writes and the line
// character are the host files'.
#include <cstring>

#include "platform/host.h"
#include "platform/platform.h"

namespace platform {

namespace {

// A console that cannot be written to (a closed pipe, a full disk) takes what
// it takes; the run goes on.
void writeLineEnd(intptr_t handle) { host::writeWhole(handle, lineEnd, lineEndLength); }

// Room for the longest message that is held: an empty line, the longest
// prefix ("ZAV Warning:  "), 255 characters, its line end, the bell and the
// empty line of a pause. Nothing is held while a child runs.
ZAV_FREED_WHILE_CHILD_RUNS char held[3 * lineEndLength + 14 + 255 + 1];
int heldCount;
bool holding;

}  // namespace

void writeConsole(const char* bytes, int count) {
    if (holding) {
        if (count <= static_cast<int>(sizeof held) - heldCount) {
            std::memcpy(held + heldCount, bytes, static_cast<size_t>(count));
            heldCount += count;
            return;
        }
        releaseConsole();
    }
    host::writeWhole(host::standardOutput(), bytes, count);
}

void writeConsoleLineEnd() { writeConsole(lineEnd, lineEndLength); }

void holdConsole() { holding = true; }

void releaseConsole() {
    holding = false;
    if (heldCount > 0) host::writeWhole(host::standardOutput(), held, heldCount);
    heldCount = 0;
}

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
