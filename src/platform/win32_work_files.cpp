// Windows only: the places of the work files. The name must hold a plain file
// or nothing (a directory or a link there is refused), in a directory that
// exists; who else may write there is the access rules' business, which the
// system keeps per user. Runs that share a work directory take turns with it
// under a named mutex of that directory, which leaves no file behind and is
// let go when a holder ends however it ends.
#include "platform/platform.h"
#include "platform/win32_host.h"

#include <windows.h>

#include <cstring>

namespace platform {

namespace {

constexpr int mutexNameCapacity = 32 + MAX_PATH;

// The directory part of the name's full path, with its final backslash.
bool workDirectoryOf(const FileName& dosName, char (&directory)[MAX_PATH + 1]) {
    char path[win32::nameCapacity];
    if (!win32::terminatedName(dosName, path)) return false;
    char* namePart = nullptr;
    DWORD n = GetFullPathNameA(path, sizeof directory, directory, &namePart);
    if (n == 0 || n >= sizeof directory || !namePart) return false;
    *namePart = '\0';
    return true;
}

}  // namespace

bool workFileProblem(const FileName& dosName, LongText& problem) {
    char directory[MAX_PATH + 1];
    DWORD attributes = workDirectoryOf(dosName, directory) ? GetFileAttributesA(directory) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        problem.assign(dosName);
        problem.append(" cannot be written: its directory does not exist");
        return true;
    }
    char path[win32::nameCapacity];
    if (!win32::terminatedName(dosName, path)) return false;
    attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;   // free: it is created when written
    const char* why = nullptr;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) why = " is a link";
    else if (attributes & FILE_ATTRIBUTE_DIRECTORY) why = " is not a plain file";
    if (!why) return false;
    problem.assign("File ");
    problem.append(dosName);
    problem.append(why);
    return true;
}

LockResult lockWorkFiles(WorkLock& lock, const FileName* names, int count, bool wait) {
    // The distinct directories in one order for every run, so that two runs
    // never each hold what the other waits for.
    static char directories[4][MAX_PATH + 1];
    int distinct = 0;
    for (int i = 0; i < count && distinct < 4; ++i) {
        char directory[MAX_PATH + 1];
        if (!workDirectoryOf(names[i], directory)) continue;
        CharUpperA(directory);
        int at = 0;
        while (at < distinct && std::strcmp(directories[at], directory) < 0) ++at;
        if (at < distinct && std::strcmp(directories[at], directory) == 0) continue;
        for (int k = distinct; k > at; --k) std::strcpy(directories[k], directories[k - 1]);
        std::strcpy(directories[at], directory);
        ++distinct;
    }
    lock.count = 0;
    for (int i = 0; i < distinct; ++i) {
        // A mutex name may not hold a backslash but for its namespace.
        char name[mutexNameCapacity] = "Local\\zav-work-";
        int n = static_cast<int>(std::strlen(name));
        for (const char* p = directories[i]; *p && n + 1 < mutexNameCapacity; ++p) name[n++] = *p == '\\' ? '/' : *p;
        name[n] = '\0';
        HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
        if (!mutex) continue;
        DWORD waited = WaitForSingleObject(mutex, wait ? INFINITE : 0);
        if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
            CloseHandle(mutex);
            if (waited != WAIT_TIMEOUT) continue;
            unlockWorkFiles(lock);
            return LockResult::Busy;
        }
        lock.handles[lock.count++] = reinterpret_cast<intptr_t>(mutex);
    }
    return LockResult::Taken;
}

void unlockWorkFiles(WorkLock& lock) {
    for (int i = 0; i < lock.count; ++i) {
        HANDLE mutex = reinterpret_cast<HANDLE>(lock.handles[i]);
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    }
    lock.count = 0;
}

}  // namespace platform
