// The facts of the Windows host that the portable code is built with: its
// constants, and the answers of the services that only other hosts need.
// platform.h and host.h include this file, from the host's folder that CMake
// puts on the include path, and say there what each fact means.
#pragma once

#include <cstdint>

#include "base/text.h"

namespace platform {

// ---- Start-up -----------------------------------------------------------

// The loader brings the program alone; the block is read from its tail.
constexpr bool storedBlockLoadedWithImage = false;

// ---- Names --------------------------------------------------------------

// Names do not tell case apart: no name matches several entries.
inline bool matchesSeveralEntries(const FileName&) { return false; }

// ---- Files --------------------------------------------------------------

constexpr int textBufferSize = 1 << 20;
constexpr int textBufferAlignment = 64;

using LineNumber = uint64_t;
constexpr int lineNumberDigits = 20;

#define ZAV_FREED_WHILE_CHILD_RUNS

#define ZAV_COPIES_FILE_HEADS 0

inline constexpr const char* replaceAsideExtension = nullptr;

constexpr bool othersMayReachFiles = true;
constexpr bool workFilesLocked = true;

// ---- Console ------------------------------------------------------------

inline constexpr char lineEnd[] = "\r\n";

// ---- Child processes ----------------------------------------------------

constexpr bool valuesMayBeReadAsCode = true;
inline constexpr char valueReadAsCodePlace[] =
    " where cmd.exe cannot take it as data (with a \", CR, LF or NUL in it, or in quotes inside %...%); not run";
constexpr bool childStatusKnown = true;

// No command is kept from starting for a name that several entries answer to.
inline bool explainRefusedName(LongText&) { return false; }

}  // namespace platform

namespace platform::host {

constexpr int fullNameCapacity = 4608;
constexpr int currentDirectoryNameCapacity = fullNameCapacity;

constexpr bool hostTextEndsAtCtrlZ = false;

constexpr int directoryCapacity = 4096;

}  // namespace platform::host
