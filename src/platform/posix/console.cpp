// POSIX only: the console's handles, descriptors 1 and 2, written with
// write(2) and nothing held back in a buffer, so a prompt is on the screen
// before the wait that follows it; and whether it shows UTF-8.
#include "platform/host.h"

#include <langinfo.h>
#include <strings.h>

#include <clocale>

namespace platform::host {

intptr_t standardOutput() { return 1; }

intptr_t standardError() { return 2; }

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
