// POSIX only: standard output (and standard error, for the trace), written at
// once with write(2), nothing held back in a buffer, so a prompt is on the
// screen before the wait that follows it.
#include "platform/host.h"
#include "platform/platform.h"

#include <langinfo.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>

namespace platform {

namespace {

void writeAll(int fd, const char* bytes, int count) {
    while (count > 0) {
        ssize_t written = write(fd, bytes, static_cast<size_t>(count));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // nowhere to write to; the run goes on
        bytes += written;
        count -= static_cast<int>(written);
    }
}

}  // namespace

void writeConsole(const char* bytes, int count) { writeAll(1, bytes, count); }

void writeConsoleLineEnd() { writeConsole("\n", 1); }

void writeDiagnostic(const char* bytes, int count) {
    writeAll(2, bytes, count);
    writeAll(2, "\n", 1);
}

}  // namespace platform

namespace platform::host {

// The ruler character is the only text that depends on the locale; the locale
// is looked at once and put back, so nothing else comes to depend on it.
bool consoleShowsUtf8() {
    static int decided = -1;
    if (decided >= 0) return decided == 1;
    decided = 0;
    if (std::setlocale(LC_CTYPE, "")) {
        const char* codeset = nl_langinfo(CODESET);
        if (codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0))
            decided = 1;
        std::setlocale(LC_CTYPE, "C");
    }
    return decided == 1;
}

}  // namespace platform::host
