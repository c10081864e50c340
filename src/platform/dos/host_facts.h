// The facts of MS-DOS that the portable code is built with: its constants,
// and the answers of the services that only other hosts need. platform.h and
// host.h include this file, from the host's folder that CMake puts on the
// include path, and say there what each fact means. Most of them are what
// one segment of 64 KiB for code, data and stack, one user and one program
// at a time leave room for.
#pragma once

#include <cstdint>

#include "base/text.h"

namespace platform {

// ---- Start-up -----------------------------------------------------------

// The linker puts the block at the image's end, and the loader brings it.
constexpr bool storedBlockLoadedWithImage = true;

// ---- Names --------------------------------------------------------------

// Names do not tell case apart: no name matches several entries.
inline bool matchesSeveralEntries(const FileName&) { return false; }

// ---- Files --------------------------------------------------------------

constexpr int textBufferSize = 4096;
constexpr int textBufferAlignment = 4;

using LineNumber = uint32_t;
constexpr int lineNumberDigits = 10;

// The section that start.S gives back to DOS while a child runs.
#define ZAV_FREED_WHILE_CHILD_RUNS [[gnu::section(".freed_while_child_runs")]]

#define ZAV_COPIES_FILE_HEADS 0

inline constexpr const char* replaceAsideExtension = ".$$~";

constexpr bool othersMayReachFiles = false;
constexpr bool workFilesLocked = false;

// ---- Console ------------------------------------------------------------

inline constexpr char lineEnd[] = "\r\n";

// ---- Child processes ----------------------------------------------------

constexpr bool valuesMayBeReadAsCode = false;
inline constexpr char valueReadAsCodePlace[] = "";
constexpr bool childStatusKnown = false;

// No command is kept from starting for a name that several entries answer to.
inline bool explainRefusedName(LongText&) { return false; }

}  // namespace platform

namespace platform::host {

constexpr int fullNameCapacity = 330;
constexpr int currentDirectoryNameCapacity = 3 + 64 + 1;

constexpr bool hostTextEndsAtCtrlZ = true;

constexpr int directoryCapacity = 80;

}  // namespace platform::host
