// MS-DOS only: the places of the work files. DOS has one user and runs one
// program at a time: nobody else can reach a work file, and no other run can
// share it. What is left to refuse is a name that is no file: a directory, or
// a device (CON, NUL, PRN), a directory that does not exist, and a drive that
// takes no new file: write-protected or not ready. The interpreter's
// redirection would meet such a drive under the system's critical-error
// handler, whose "Abort, Retry, Fail?" stops a run that nobody watches; under
// the program's own the call fails, and the run ends before anything runs.
// With one run at a time no directory is locked, and the programs a run
// starts are told of none.
#include "base/path_split.h"
#include "platform/dos/dos.h"
#include "platform/host.h"
#include "platform/platform.h"

namespace platform {

namespace {

constexpr uint16_t attributeDirectory = 0x10;

bool isDirectory(const FileName& dosName) {
    char name[host::nameCapacity];
    if (!host::terminatedName(dosName, name)) return false;
    return dos::callDos(0x4300, name) && (dos::answer.cx & attributeDirectory);
}

// The directory a work file goes into exists: the current one (no
// directory given), a drive's root, or a directory that is there.
bool directoryExists(const FileName& dosName) {
    PathParts parts;
    splitPath(dosName, parts);
    FileName directory;
    directory.assign(parts.directory);
    if (directory.empty() || directory.last() == ':') return true;
    if (directory.size() == 3 && directory[1] == ':') return true;
    directory.truncate(directory.size() - 1);
    return isDirectory(directory);
}

const char writeProtected[] = " is on a write-protected drive";

// Why the name, in a directory that exists, takes no work file, as the words
// after it; nullptr when it takes one. A directory is no plain file, nor is a
// name that opens as a device (CON, NUL, PRN). Where there is nothing, a file
// of the name is made (function 5Bh) and removed at once: a drive that takes
// no file refuses it (with access denied, or as DOSBox does on a read-only
// directory, with the error of the open before). The name the error file
// steps aside to (the only work file whose name ends in "~") is not tried:
// the error file's own name beside it is.
const char* placeRefusal(const FileName& dosName) {
    char name[host::nameCapacity];
    if (!host::terminatedName(dosName, name)) return nullptr;
    if (dos::callDos(0x4300, name) && (dos::answer.cx & attributeDirectory)) return " is not a plain file";
    bool existing = dos::callDos(0x3D00, name);
    if (!existing && dosName.last() == replaceAsideExtension[3]) return nullptr;
    if (!existing && !dos::callDos(0x5B00, name)) return writeProtected;
    uint16_t handle = dos::answer.ax;
    bool device = dos::isDevice(handle);
    host::closeHandle(handle);
    if (!existing) dos::callDos(0x4100, name);
    return device ? " is a device, not a file" : nullptr;
}

}  // namespace

bool workFileProblem(const FileName& dosName, LongText& problem) {
    zavCriticalError = 0;
    bool directoryThere = directoryExists(dosName);
    const char* why = directoryThere ? placeRefusal(dosName) : nullptr;
    // A drive that failed a call on the way (int 24h): DOS tells why.
    constexpr uint16_t writeProtectedDisk = 0x0100;
    if (zavCriticalError > writeProtectedDisk) {
        why = " is on a drive that is not ready";
    } else if (zavCriticalError != 0) {
        why = writeProtected;
    } else if (!directoryThere) {
        host::describeMissingDirectory(problem, dosName);
        return true;
    }
    if (!why) return false;
    host::describeRefusedPlace(problem, "File", nullptr, dosName, why);
    return true;
}

// One user: nobody else could read or write a file.
bool keepPrivate(const FileName&) { return false; }

}  // namespace platform

namespace platform::host {

// One run at a time: there is nobody to take turns with, so no directory is
// ever locked.
bool workDirectoryOf(const FileName&, char (&)[directoryCapacity]) { return false; }
int identifyingLength(const char*) { return 0; }
DirectoryLock lockDirectory(const char*, bool, LockDetails&) { return DirectoryLock::None; }
void unlockDirectory(const char*, intptr_t) {}
bool lockNameOf(const char*, char (&)[lockNameCapacity]) { return false; }
const char* environmentValue(const char*) { return nullptr; }
void setEnvironmentValue(const char*, const char*) {}

}  // namespace platform::host
