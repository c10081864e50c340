// Windows only: the key wait on the console. It is held only when standard
// input and standard output are both the console: without one there is
// nobody to wait for, and a prompt written into a file or a pipe is seen by
// nobody.
#include "platform/platform.h"

#include <windows.h>

namespace platform {

namespace {

// How long one look for a key sleeps when none is waiting: short enough to
// feel at once, long enough not to keep a core busy.
constexpr DWORD keyPollMilliseconds = 20;

// A keystroke as DOS counts one: a key pressed down, other than a shift or
// lock key alone. Keys let go, mouse, focus and size events are none.
bool isKeystroke(const INPUT_RECORD& record) {
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return false;
    switch (record.Event.KeyEvent.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
        return false;
    default:
        return true;
    }
}

// Looks at the console's input without taking a keystroke. The console input
// is peeked at directly rather than through _kbhit, which asks for the number
// of waiting events first: Wine's console on a terminal reads the terminal
// only when the input is peeked at, and counts nothing before. A console that
// cannot be read has nobody to wait for.
bool keystrokeWaiting() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    INPUT_RECORD records[64];
    DWORD count = 0;
    if (!PeekConsoleInputA(input, records, 64, &count)) return true;
    for (DWORD i = 0; i < count; ++i)
        if (isKeystroke(records[i])) return true;
    // None of these is waited for by anyone: they go, so that a keystroke
    // behind them is seen.
    if (count > 0) ReadConsoleInputA(input, records, count, &count);
    return false;
}

}  // namespace

bool keyWaitHeld() {
    DWORD mode;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0 && outputIsConsole();
}

bool keyPressed() {
    if (keystrokeWaiting()) return true;
    Sleep(keyPollMilliseconds);
    return keystrokeWaiting();
}

void discardKeys() {
    FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
    writeConsole("\r", 1);
}

}  // namespace platform
