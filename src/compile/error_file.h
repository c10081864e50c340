// Turning the compiler's error file into the annotated copy and the editor macros.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// What the error-file processing knows of the command that ran before it.
struct CommandRun {
    platform::ChildEnd end;                 // how the command ended
    platform::FileStamp errorFileBefore;    // the error file before it ran
};

// Scans the error file for the error lines of the selected extension entry
// (1-based index), its work files checked before (checkWorkFiles), writes the annotated copy and the macro source, and has the
// macro compiler build the macro file: exit code 1. Without error lines of this
// run's own the macro file is left empty: exit code 0, or an Error when the
// command failed. A file that cannot be read or written whole, a failed macro
// compiler and an interrupt are reported, and leave nothing half-made.
void processErrorFile(int16_t entryIndex, const CommandRun& command);

// The same after a command that ended well, of whose error file nothing is known.
void processErrorFile(int16_t entryIndex);
