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

// A file that another program writes by its name (the compiler's redirection
// the error file, the macro compiler the macro file), made the user's alone
// before that program runs: whether the run had to create it, and then the
// stamp of the empty file it made.
struct PreparedFile {
    const FileName* name;
    bool created;
    platform::FileStamp stamp;
};
// Written here, so that where nobody else can reach a file (MS-DOS) all of it
// comes to nothing.
inline PreparedFile prepareForWriting(const FileName& name) {
    PreparedFile file{&name, false, {}};
    if (!platform::othersMayReachFiles) return file;
    file.created = platform::keepPrivate(name);
    if (file.created) file.stamp = platform::stampOf(name);
    return file;
}

// The file's stamp before the program runs, taken after the change of rights,
// which is no writing; one the run created was not there.
inline platform::FileStamp stampBefore(const PreparedFile& file) {
    if (!platform::othersMayReachFiles || !file.created) return platform::stampOf(*file.name);
    platform::FileStamp missing{};
    missing.known = true;
    return missing;
}

// After the program: a file the run created that the program left as it was
// goes again, so that nothing is left that was not there.
inline void dropIfUnwritten(const PreparedFile& file) {
    if (!platform::othersMayReachFiles || !file.created) return;
    if (!platform::sameStamp(file.stamp, platform::stampOf(*file.name))) return;
    platform::deleteFile(*file.name);
    platform::clearIoFailure();
}

// Removes a work file this run made, the macro source or the copy; one that is
// still there afterwards is named in a Warning, so that the user knows what is
// left behind.
void removeWorkFile(const FileName& name);
