// POSIX only: the drive mapping that carries DOS names onto host paths.
// Shared by the POSIX platform files; nothing outside src/platform uses it.
#pragma once

namespace platform::posix {

constexpr int hostPathCapacity = 4096;

// The host path that a full or partial DOS name stands for (a name without a
// drive is taken on the current drive, in its current directory). Components
// are matched case-insensitively to existing entries; missing ones keep their
// spelling. False when the name's drive does not exist or the path does not fit.
bool hostPathOf(const char* dosName, int length, char* hostPath, int capacity);

// Whether the letter (either case) names a mapped drive.
bool driveExists(char letter);

}  // namespace platform::posix
