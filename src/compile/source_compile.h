// The road of one compile run, the compiler and the macro compiler both started
// from here: the extension picks the command line, the work files are checked
// and locked, the compiler runs, its error file is processed and the macro
// compiler builds the macros from it.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Compiles runState's source file with the command line of its extension (or
// of the special entry chosen by a /1 ... /9 switch).
void compileSourceFile();

// What the rest of the run knows of the compiler's run.
struct CommandRun {
    platform::ChildEnd end;     // how the command ended
    bool errorFileMissing;      // it left no error file
    bool errorFileRedirected;   // its command line redirects its output into the error file
};

// The part after the compiler, for the extension entry (1-based index) whose
// command ran: an interrupt ends the run; with macros the error file is
// processed and the macro compiler builds the macro file (exit code 1), or no
// error line leaves it empty (exit code 0); a command that failed is an Error
// unless its error lines were found, and so is one that left no error file
// when it failed or when the interpreter was to make the file. A CommandRun of
// zeros stands for a command that ended well and wrote the error file.
void finishCompile(int16_t entryIndex, const CommandRun& command);
