// The files a compile run writes and hands to the editor (the error file, its
// annotated copy, the macro source and the macro file): checked and locked
// before anything runs, made ready for the command that writes one, and
// removed when the run is done with them.
#pragma once

#include "platform/platform.h"

// Before anything runs: every name the run uses is one the editor can read
// back (a DOS name), on a drive that exists, apart from every other such name
// and from what the run reads (the source file, the configuration file read,
// the program itself), in a place nobody else can reach. Reports the first
// problem as an Error and returns false; true when there is none.
bool checkWorkFiles();

// Takes the lock that makes runs sharing the work files take turns, saying so
// on the console, once, when another run holds it and this one waits. False,
// with nothing changed, when the run cannot have it: the wait was interrupted,
// the run that started this one holds it (a compiler that runs ZAV on the
// same work files), or the lock is no lock of the user's; each is reported.
bool takeWorkFiles(platform::WorkLock& lock);

// The file that the command writes by its name (the compiler's redirection
// the error file), made ready before it runs: the one of an earlier run is
// removed, so that the command makes a new file, and a program still writing
// into the old one (a compiler that outlived a killed run) writes into a file
// nobody reads. Where others may search the directory, the new file is made
// at once, empty and the user's alone (`created`, with its `stamp`).
struct PreparedFile {
    const FileName* name;
    bool created;
    platform::FileStamp stamp;
};

// Removes what stands under the name, so that the next program to write it
// makes a new file. One that stays (read-only, or held by another program
// where the system keeps a held file's name) is an Error, and false: nothing
// may run then.
bool clearName(const FileName& name);

// Makes the file ready as above: its name cleared, then the new file made
// where it is to be, the user's alone. One that cannot be made so is an Error,
// and false.
bool prepareForWriting(PreparedFile& file, const FileName& name);

// After the command: whether it left no file under the name. The file made
// ready, left as the command found it, goes again: the command wrote nothing
// into it, or only opened it, which its stamp cannot tell apart where the
// system keeps times to the second; so that is not counted as none.
bool leftNoFile(const PreparedFile& file);

// Removes a work file this run made, the macro source or the copy; one that is
// still there afterwards is named in a Warning, so that the user knows what is
// left behind.
void removeWorkFile(const FileName& name);

// Where the host replaces a file by moving the old one aside first (MS-DOS),
// the name the error file steps aside under while the annotated copy takes its
// place, set by checkWorkFiles; null where there is none, or no copy is made.
const FileName* errorFileAside();
