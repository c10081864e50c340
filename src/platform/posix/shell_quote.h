// POSIX only: turns an expanded DOS command line into the text that `sh -c` is
// given, so that every inserted value reaches the shell as data. Pure: the drive
// mapping comes in as two plain functions, so the quoting can be tested alone.
#pragma once

#include "platform/platform.h"

namespace platform::posix {

struct DriveLookup {
    bool (*driveExists)(char letter);
    bool (*hostPathOf)(const char* dosName, int length, char* hostPath, int capacity);
};

// Builds the shell text into `out` (not terminated) and returns its length, or -1
// when it cannot be built safely: it does not fit, it would hold a NUL byte, a
// value stands where the shell would not take it as plain data (inside `...`,
// $'...', or anywhere after $( or ${), or a drive path written in the command
// names a drive that does not exist (its letter then goes to *missingDrive).
int buildShellText(const char* command, int length, const InsertedValues* inserted,
                   const DriveLookup& drives, char* out, int capacity, char* missingDrive = nullptr);

}  // namespace platform::posix
