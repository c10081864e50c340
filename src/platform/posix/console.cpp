// POSIX only: the console's handles, descriptors 1 and 2, written with
// write(2) and nothing held back in a buffer, so a prompt is on the screen
// before the wait that follows it; whether standard output is a terminal;
// and the ruler's line in the locale's character set.
#include "platform/host.h"
#include "platform/platform.h"
#include "platform/posix/posix.h"

#include <langinfo.h>
#include <strings.h>
#include <unistd.h>

#include <clocale>
#include <cstring>

namespace platform {

bool outputIsConsole() { return isatty(STDOUT_FILENO); }

}  // namespace platform

namespace platform::host {

intptr_t standardOutput() { return 1; }

intptr_t standardError() { return 2; }

// The ruler character is the only text that depends on the locale; the locale
// is looked at once and put back, so nothing else comes to depend on it.
const char* consoleRuleCharacter() {
    static const char* decided = nullptr;
    if (decided) return decided;
    decided = posix::ruleCharacterOf(nullptr);
    if (std::setlocale(LC_CTYPE, "")) {
        decided = posix::ruleCharacterOf(nl_langinfo(CODESET));
        std::setlocale(LC_CTYPE, "C");
    }
    return decided;
}

}  // namespace platform::host

namespace platform::posix {

const char* ruleCharacterOf(const char* codeset) {
    if (!codeset) return "-";
    if (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0) return "\xE2\x94\x80";
    // The DOS code pages, by the names the C libraries give them (IBM437,
    // CP850, ...), all of which have their horizontal line at 0xC4.
    static const char* const dosPages[] = {"437", "737", "775", "850", "852", "855", "857", "858",
                                           "860", "861", "862", "863", "865", "866", "869"};
    const char* number = nullptr;
    if (strncasecmp(codeset, "IBM", 3) == 0) number = codeset + 3;
    if (strncasecmp(codeset, "CP", 2) == 0) number = codeset + 2;
    if (!number) return "-";
    for (const char* page : dosPages)
        if (std::strcmp(number, page) == 0) return "\xC4";
    return "-";
}

}  // namespace platform::posix
