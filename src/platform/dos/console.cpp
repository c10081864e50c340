// MS-DOS only: the console's handles, 1 and 2, written by handle with function
// 40h, so that the interpreter's ">" redirection takes them, and at once: DOS
// holds nothing back on the console. It shows the DOS code page.
#include "platform/host.h"

namespace platform::host {

intptr_t standardOutput() { return 1; }

intptr_t standardError() { return 2; }

// The console shows the DOS code page, whose 0xC4 is the ruler's line.
const char* consoleRuleCharacter() { return "\xC4"; }

}  // namespace platform::host
