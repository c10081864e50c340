// Windows only: what the Win32 platform files share among themselves and
// nothing else sees. Every function here may assume a Win32 host.
#pragma once

#include "base/text.h"

namespace platform::win32 {

// While a child runs, Ctrl-C and Ctrl-Break are the child's to act on: the
// program only notes them, as once interrupts are caught.
void holdInterrupts(bool held);

// Whether the open file is neither a directory nor a link (a reparse point)
// in the place of a file; the handle is a HANDLE.
bool isPlainFile(void* handle);

}  // namespace platform::win32
