// Turning the compiler's error file into the annotated copy and the macro
// source that the macro compiler builds the editor macros from.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// How the processing ended: without error lines (exit code 0); with the macro
// source written and the copy, when made, in the error file's place, for the
// macro compiler; with what ended it reported (a file that cannot be read or
// written whole); or stopped by an interrupt, for the caller to end the run.
// Nothing half-made is left.
enum class ErrorFileResult { NoErrorLines, MacroSourceWritten, Ended, Interrupted };

// Scans the error file for the error lines of the selected extension entry
// (1-based index), its work files checked before (checkWorkFiles), and writes
// the annotated copy and the macro source. The macro file was emptied before
// the command ran, and stays so here.
ErrorFileResult processErrorFile(int16_t entryIndex);

// Empties the macro file, so that the editor finds no macros of an earlier run
// beside an error file of this one; one that cannot be emptied is an Error.
void emptyMacroFile();
