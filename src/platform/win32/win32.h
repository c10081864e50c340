// Windows only: what the Win32 platform files share among themselves and
// nothing else sees. Every function here may assume a Win32 host.
#pragma once

#include "base/text.h"

namespace platform::win32 {

// While a child runs, Ctrl-C and Ctrl-Break are the child's to act on: the
// program only notes them, as once interrupts are caught.
void holdInterrupts(bool held);

}  // namespace platform::win32
