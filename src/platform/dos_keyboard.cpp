// MS-DOS only: the key wait, with the keyboard services 0Bh (is a keystroke
// waiting?) and 0Ch (flush the type-ahead, then write a character). Without
// the console as standard input there is nobody to wait for.
#include "platform/dos_host.h"
#include "platform/platform.h"

namespace platform {

namespace {

// IOCTL 4400h: the device information word of standard input.
constexpr uint16_t isDevice = 0x80;
constexpr uint16_t isConsoleInput = 0x01;

bool inputIsConsole() {
    dos::Registers r{0x4400, 0, 0, 0, 0, 0};
    if (!dos::callDos(r)) return false;
    return (r.dx & (isDevice | isConsoleInput)) == (isDevice | isConsoleInput);
}

}  // namespace

// Function 0Bh answers from the keyboard; on a file it would tell the end of
// the file instead, and a wait at the end would never end.
bool keyPressed() {
    if (!inputIsConsole()) return true;
    dos::Registers r{0x0B00, 0, 0, 0, 0, 0};
    dos::callDos(r);
    return (r.ax & 0xFF) != 0;
}

void discardKeys() {
    if (!inputIsConsole()) return writeConsole("\r", 1);
    // 0Ch with AL = 06h empties the type-ahead, then writes DL to standard
    // output as function 06h does: the carriage return.
    dos::Registers r{0x0C06, 0, 0, '\r', 0, 0};
    dos::callDos(r);
}

}  // namespace platform
