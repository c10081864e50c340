// Windows only: the console's handles, written with WriteFile and nothing held
// back in a buffer, so a prompt is on the screen before the wait that follows
// it; whether standard output is the console; and the ruler's line in the
// console's code page.
#include "platform/host.h"
#include "platform/platform.h"

#include <windows.h>

namespace platform {

// A console handle has a console mode; a file or a pipe has none.
bool outputIsConsole() {
    DWORD mode;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

}  // namespace platform

namespace platform::host {

namespace {

constexpr UINT utf8CodePage = 65001;

}  // namespace

// Asked at each write: a handle that is missing (no console) fails the write.
intptr_t standardOutput() { return reinterpret_cast<intptr_t>(GetStdHandle(STD_OUTPUT_HANDLE)); }

intptr_t standardError() { return reinterpret_cast<intptr_t>(GetStdHandle(STD_ERROR_HANDLE)); }

// The console's code pages are the DOS ones, whose 0xC4 is the line, or UTF-8.
const char* consoleRuleCharacter() { return GetConsoleOutputCP() == utf8CodePage ? "\xE2\x94\x80" : "\xC4"; }

}  // namespace platform::host
