// MS-DOS only: the console's handles, 1 and 2, written by handle with function
// 40h, so that the interpreter's ">" redirection takes them, and at once: DOS
// holds nothing back on the console; whether a handle is the console. It
// shows the DOS code page.
#include "platform/dos/dos.h"
#include "platform/host.h"
#include "platform/platform.h"

namespace platform {

namespace {

constexpr uint16_t isConsoleOutput = 0x02;

}  // namespace

bool outputIsConsole() { return dos::handleIsConsole(1, isConsoleOutput); }

}  // namespace platform

namespace platform::dos {

// IOCTL 4400h: the device information word of a handle.
bool handleIsConsole(uint16_t handle, uint16_t consoleBit) {
    constexpr uint16_t isDevice = 0x80;
    if (!callDos(0x4400, 0, 0, handle)) return false;
    return (answer.dx & (isDevice | consoleBit)) == (isDevice | consoleBit);
}

}  // namespace platform::dos

namespace platform::host {

intptr_t standardOutput() { return 1; }

intptr_t standardError() { return 2; }

// The console shows the DOS code page, whose 0xC4 is the ruler's line.
const char* consoleRuleCharacter() { return "\xC4"; }

}  // namespace platform::host
