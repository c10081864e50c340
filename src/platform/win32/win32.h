// Windows only: what the Win32 platform files share among themselves and
// nothing else sees. Every function here may assume a Win32 host.
#pragma once

#include "base/text.h"

namespace platform::win32 {

// Room for any name the program hands in, with its terminating NUL.
constexpr int nameCapacity = FileName::capacity + 1;

// The name as a NUL-terminated string for the system calls. False when it
// holds a NUL of its own: cut there, it would name another file.
bool terminatedName(const FileName& name, char (&out)[nameCapacity]);

// While a child runs, Ctrl-C and Ctrl-Break are the child's to act on: the
// program only notes them, as once interrupts are caught.
void holdInterrupts(bool held);

}  // namespace platform::win32
