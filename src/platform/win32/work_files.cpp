// Windows only: the places of the work files. The name must hold a plain file
// or nothing (a directory or a link there is refused), in a directory that
// exists; who else may write there is the access rules' business, which the
// system keeps per user. Runs that share a work directory take turns under a
// named mutex of that directory, which leaves no file behind and is let go
// when a holder ends however it ends.
#include "platform/host.h"
#include "platform/platform.h"
#include "platform/win32/win32.h"

#include <windows.h>

#include <cstring>

namespace platform {

namespace {

constexpr int mutexNameCapacity = 32 + MAX_PATH;

// The directory part of the name's full path, with its final backslash.
bool workDirectory(const FileName& dosName, char (&directory)[MAX_PATH + 1]) {
    char path[host::nameCapacity];
    if (!host::terminatedName(dosName, path)) return false;
    char* namePart = nullptr;
    DWORD n = GetFullPathNameA(path, sizeof directory, directory, &namePart);
    if (n == 0 || n >= sizeof directory || !namePart) return false;
    *namePart = '\0';
    return true;
}

}  // namespace

bool workFileProblem(const FileName& dosName, LongText& problem) {
    char directory[MAX_PATH + 1];
    DWORD attributes = workDirectory(dosName, directory) ? GetFileAttributesA(directory) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        host::describeMissingDirectory(problem, dosName);
        return true;
    }
    char path[host::nameCapacity];
    if (!host::terminatedName(dosName, path)) return false;
    attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;   // free: it is created when written
    const char* why = nullptr;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) why = " is a link";
    else if (attributes & FILE_ATTRIBUTE_DIRECTORY) why = " is not a plain file";
    if (!why) return false;
    host::describeRefusedPlace(problem, "File", nullptr, dosName, why);
    return true;
}

// Who else may read a file is the access rules' business here.
bool keepPrivate(const FileName&) { return false; }

}  // namespace platform

namespace platform::host {

bool workDirectoryOf(const FileName& dosName, char (&directory)[directoryCapacity]) {
    char full[MAX_PATH + 1];
    if (!workDirectory(dosName, full)) return false;
    CharUpperA(full);
    std::strcpy(directory, full);
    return true;
}

DirectoryLock lockDirectory(const char* directory, bool wait, intptr_t& handle) {
    // A mutex name may not hold a backslash but for its namespace.
    char name[mutexNameCapacity] = "Local\\zav-work-";
    int n = static_cast<int>(std::strlen(name));
    for (const char* p = directory; *p && n + 1 < mutexNameCapacity; ++p) name[n++] = *p == '\\' ? '/' : *p;
    name[n] = '\0';
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
    if (!mutex) return DirectoryLock::None;
    DWORD waited = WaitForSingleObject(mutex, wait ? INFINITE : 0);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
        handle = reinterpret_cast<intptr_t>(mutex);
        return DirectoryLock::Taken;
    }
    CloseHandle(mutex);
    return waited == WAIT_TIMEOUT ? DirectoryLock::Busy : DirectoryLock::None;
}

void unlockDirectory(const char*, intptr_t handle) {
    HANDLE mutex = reinterpret_cast<HANDLE>(handle);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

}  // namespace platform::host
