// The files a compile run writes and hands to the editor: the error file, its
// annotated copy, the macro source and the macro file.
#pragma once

#include "platform/platform.h"

// Before anything runs: every name the run uses is one the editor can read
// back (a DOS name), on a drive that exists, apart from every other such name
// and from the source file, in a place nobody else can reach. Reports the first
// problem as an Error and returns false; true when there is none.
bool checkWorkFiles();

// Takes the lock that makes runs sharing the work files take turns, saying so
// on the console when another run holds it and this one waits.
void takeWorkFiles(platform::WorkLock& lock);

// Removes a work file this run made, the macro source or the copy; one that is
// still there afterwards is named in a Warning, so that the user knows what is
// left behind.
void removeWorkFile(const FileName& name);
