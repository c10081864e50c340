// Windows only: the console's handles, written with WriteFile and nothing held
// back in a buffer, so a prompt is on the screen before the wait that follows
// it; and whether it shows UTF-8.
#include "platform/host.h"

#include <windows.h>

namespace platform::host {

namespace {

constexpr UINT utf8CodePage = 65001;

}  // namespace

// Asked at each write: a handle that is missing (no console) fails the write.
intptr_t standardOutput() { return reinterpret_cast<intptr_t>(GetStdHandle(STD_OUTPUT_HANDLE)); }

intptr_t standardError() { return reinterpret_cast<intptr_t>(GetStdHandle(STD_ERROR_HANDLE)); }

bool consoleShowsUtf8() { return GetConsoleOutputCP() == utf8CodePage; }

}  // namespace platform::host
