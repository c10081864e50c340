// MS-DOS only: the places of the work files. DOS has one user and runs one
// program at a time: nobody else can reach a work file, and no other run can
// share it. What is left to refuse is a name that is no file: a directory, or
// a device (CON, NUL, PRN), and a directory that does not exist.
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
    dos::Registers r{0x4300, 0, 0, dos::offsetOf(name), 0, 0};
    return dos::callDos(r) && (r.cx & attributeDirectory);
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

bool namesDevice(const FileName& dosName) {
    char name[host::nameCapacity];
    if (!host::terminatedName(dosName, name)) return false;
    dos::Registers r{0x3D00, 0, 0, dos::offsetOf(name), 0, 0};
    if (!dos::callDos(r)) return false;
    uint16_t handle = r.ax;
    bool device = dos::isDevice(handle);
    dos::Registers close{0x3E00, handle, 0, 0, 0, 0};
    dos::callDos(close);
    return device;
}

}  // namespace

bool workFileProblem(const FileName& dosName, LongText& problem) {
    if (!directoryExists(dosName)) {
        host::describeMissingDirectory(problem, dosName);
        return true;
    }
    const char* why = nullptr;
    if (isDirectory(dosName)) why = " is not a plain file";
    else if (namesDevice(dosName)) why = " is a device, not a file";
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
DirectoryLock lockDirectory(const char*, bool, intptr_t&) { return DirectoryLock::None; }
void unlockDirectory(const char*, intptr_t) {}

}  // namespace platform::host
