// MS-DOS only: interrupts. The start-up's int 23h handler (dos/start.S) ends
// the program at once, with 130 as after a Ctrl-C on the other hosts, until
// interrupts are caught; from then on Ctrl-C and Ctrl-Break are only noted,
// and the program stops where it can leave nothing half-written.
#include "platform/dos/dos.h"
#include "platform/platform.h"

namespace platform {

void catchInterrupts() { zavInterruptsCaught = 1; }

int interruption() { return zavInterruption; }

}  // namespace platform
