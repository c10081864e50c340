// placeholder: the terminal key wait lands next
#include "platform/platform.h"
#include "platform/posix_host.h"

namespace platform {
bool keyPressed() { return true; }
void discardKeys() { writeConsole("\r", 1); }
namespace posix {
void restoreTerminal() {}
}
}  // namespace platform
