// Windows only: interrupts. Once caught, Ctrl-C and Ctrl-Break alike are only
// noted; the program stops where it can leave nothing half-written, and ends
// with 130, as after a Ctrl-C on the other hosts.
#include "platform/platform.h"
#include "platform/win32/win32.h"

#include <windows.h>

namespace platform {

namespace {

// The number a POSIX host gives Ctrl-C, so that the exit code is the same.
constexpr int interruptNumber = 2;

volatile LONG noted = 0;

// A handler, unlike ignoring the events outright, is not passed on to a child,
// which gets its own Ctrl-C from the console.
BOOL WINAPI note(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    InterlockedCompareExchange(&noted, interruptNumber, 0);
    return TRUE;
}

}  // namespace

void catchInterrupts() { SetConsoleCtrlHandler(note, TRUE); }

int interruption() { return static_cast<int>(noted); }

}  // namespace platform

namespace platform::win32 {

void holdInterrupts(bool held) { SetConsoleCtrlHandler(note, held ? TRUE : FALSE); }

}  // namespace platform::win32
