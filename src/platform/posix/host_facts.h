// The facts of the POSIX host that the portable code is built with: its
// constants, and the services that only this host has. platform.h and host.h
// include this file, from the host's folder that CMake puts on the include
// path, and say there what each fact means.
#pragma once

#include <cstdint>

#include "base/text.h"

namespace platform {

// ---- Start-up -----------------------------------------------------------

// The loader brings the program alone; the block is read from its tail.
constexpr bool storedBlockLoadedWithImage = false;

// ---- Names --------------------------------------------------------------

// Names tell case apart: a name can match several entries.
bool matchesSeveralEntries(const FileName& dosName);

// ---- Files --------------------------------------------------------------

constexpr int textBufferSize = 1 << 20;
constexpr int textBufferAlignment = 64;

using LineNumber = uint64_t;
constexpr int lineNumberDigits = 20;

#define ZAV_FREED_WHILE_CHILD_RUNS

#define ZAV_COPIES_FILE_HEADS 1

inline constexpr const char* replaceAsideExtension = nullptr;

constexpr bool othersMayReachFiles = true;
constexpr bool workFilesLocked = true;

// ---- Console ------------------------------------------------------------

inline constexpr char lineEnd[] = "\n";

// ---- Child processes ----------------------------------------------------

constexpr bool valuesMayBeReadAsCode = true;
inline constexpr char valueReadAsCodePlace[] =
    " inside `...`, $( ), ${ } or $'...', where the shell would read it as code; not run";
constexpr bool childStatusKnown = true;

// A command can name a file that several entries answer to.
bool explainRefusedName(LongText& message);

}  // namespace platform

namespace platform::host {

constexpr int fullNameCapacity = 4608;
constexpr int currentDirectoryNameCapacity = fullNameCapacity;

constexpr bool hostTextEndsAtCtrlZ = false;

constexpr int directoryCapacity = 4096;

}  // namespace platform::host
