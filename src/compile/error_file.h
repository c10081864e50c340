// Turning the compiler's error file into the annotated copy and the editor macros.
#pragma once

#include <cstdint>

// Scans the error file for the error lines of the selected extension entry
// (1-based index), writes the annotated copy and the macro source, and has the
// macro compiler build the macro file. Exit code 1 when error lines were found,
// 0 (and an empty macro file) when none were. File failures are not reported:
// they end the scan, and the end steps run with what was found.
void processErrorFile(int16_t entryIndex);
