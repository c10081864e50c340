// MS-DOS only: the key wait, with the keyboard services 0Bh (is a keystroke
// waiting?) and 0Ch (flush the type-ahead, then write a character). The wait
// is held only at the console: with standard input elsewhere it would never
// end, and with standard output elsewhere (a file, a pipe of a batch file) the
// prompt would go where nobody sees it.
#include "platform/dos/dos.h"
#include "platform/platform.h"

namespace platform {

namespace {

constexpr uint16_t isConsoleInput = 0x01;

}  // namespace

bool keyWaitHeld() { return dos::handleIsConsole(0, isConsoleInput) && outputIsConsole(); }

// The key waiting in the BIOS type-ahead (int 16h, AH = 01h), without
// taking it; false when there is none.
bool peekKey(uint16_t& key) {
    bool none;
    asm volatile("movb $0x01, %%ah\n\tint $0x16\n\tsetz %1" : "=a"(key), "=qm"(none) : : "cc");
    return !none;
}

// MS-DOS itself calls int 23h when function 0Bh meets a Ctrl-C; the DOS of
// DOSBox counts it as a key like any other. So a Ctrl-C or a Ctrl-Break
// waiting when a key is seen is taken and handed to int 23h here.
void breakOnCtrlC() {
    uint16_t key;
    if (!peekKey(key) || ((key & 0xFF) != 3 && key != 0)) return;
    asm volatile("xorb %%ah, %%ah\n\tint $0x16\n\tint $0x23" : : : "ax", "memory", "cc");
}

// Function 0Bh answers from the keyboard; on a file it would tell the end of
// the file instead, and a wait at the end would never end.
bool keyPressed() {
    // An interrupt ends the wait: the run stops next, nobody waits for a key.
    if (zavInterruption != 0) return true;
    dos::callDos(0x0B00);
    if ((dos::answer.ax & 0xFF) == 0) return false;
    breakOnCtrlC();
    return true;
}

void discardKeys() {
    // 0Ch with AL = 06h empties the type-ahead, then writes DL to standard
    // output as function 06h does: the carriage return.
    dos::callDos(0x0C06, '\r');
}

}  // namespace platform
