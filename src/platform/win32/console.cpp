// Windows only: standard output (and standard error, for diagnostics), written
// at once with WriteFile, nothing held back in a buffer, so a prompt is on the
// screen before the wait that follows it.
#include "platform/host.h"
#include "platform/platform.h"

#include <windows.h>

#include <cstring>

namespace platform {

namespace {

constexpr UINT utf8CodePage = 65001;

void writeStandard(DWORD which, const char* bytes, int count) {
    HANDLE out = GetStdHandle(which);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
    while (count > 0) {
        DWORD written = 0;
        if (!WriteFile(out, bytes, static_cast<DWORD>(count), &written, nullptr) || written == 0)
            return;  // nowhere to write to; the run goes on
        bytes += written;
        count -= static_cast<int>(written);
    }
}

}  // namespace

void writeConsole(const char* bytes, int count) { writeStandard(STD_OUTPUT_HANDLE, bytes, count); }

void writeConsoleLineEnd() { writeConsole("\r\n", 2); }

void writeDiagnostic(const char* bytes, int count) {
    writeStandard(STD_ERROR_HANDLE, bytes, count);
    writeStandard(STD_ERROR_HANDLE, "\r\n", 2);
}

}  // namespace platform

namespace platform::host {

bool consoleShowsUtf8() { return GetConsoleOutputCP() == utf8CodePage; }

}  // namespace platform::host
