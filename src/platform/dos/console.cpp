// MS-DOS only: standard output (and standard error, for diagnostics), written
// by handle with function 40h, so that the interpreter's ">" redirection
// takes it, and at once: DOS holds nothing back on the console.
#include "platform/dos/dos.h"
#include "platform/host.h"
#include "platform/platform.h"

namespace platform {

namespace {

constexpr uint16_t standardOutput = 1;
constexpr uint16_t standardError = 2;

void writeHandle(uint16_t handle, const char* bytes, int count) {
    while (count > 0) {
        dos::Registers r{0x4000, handle, static_cast<uint16_t>(count), dos::offsetOf(bytes), 0, 0};
        if (!dos::callDos(r) || r.ax == 0) return;  // nowhere to write to (a full disk); the run goes on
        bytes += r.ax;
        count -= r.ax;
    }
}

}  // namespace

void writeConsole(const char* bytes, int count) { writeHandle(standardOutput, bytes, count); }

void writeConsoleLineEnd() { writeConsole("\r\n", 2); }

void writeDiagnostic(const char* bytes, int count) {
    writeHandle(standardError, bytes, count);
    writeHandle(standardError, "\r\n", 2);
}

}  // namespace platform

namespace platform::host {

// The console shows the DOS code page, whose 0xC4 is the ruler's line.
bool consoleShowsUtf8() { return false; }

}  // namespace platform::host
