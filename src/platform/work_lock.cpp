// The lock that makes runs sharing work directories take turns, the same on
// every host: the distinct directories of the work files, each locked in one
// order. Truly host-independent: the directory of a work file and the lock of
// one directory are the host files'.
#include <cstring>

#include "platform/host.h"
#include "platform/platform.h"

namespace platform {

namespace {

constexpr int most = sizeof WorkLock::handles / sizeof WorkLock::handles[0];

// The directories of the lock taken last, handles[i] being the lock of
// directories[i] (noHandle where it could not be locked).
char directories[most][host::directoryCapacity];

void copyName(char* to, const char* from) { std::memcpy(to, from, std::strlen(from) + 1); }

}  // namespace

LockResult lockWorkFiles(WorkLock& lock, const FileName* names, int count, bool wait) {
    // The distinct directories in one order for every run, so that two runs
    // never each hold what the other waits for.
    int distinct = 0;
    for (int i = 0; i < count && distinct < most; ++i) {
        char directory[host::directoryCapacity];
        if (!host::workDirectoryOf(names[i], directory)) continue;   // nothing can be written there
        int at = 0;
        while (at < distinct && std::strcmp(directories[at], directory) < 0) ++at;
        if (at < distinct && std::strcmp(directories[at], directory) == 0) continue;
        for (int k = distinct; k > at; --k) copyName(directories[k], directories[k - 1]);
        copyName(directories[at], directory);
        ++distinct;
    }
    lock.count = 0;
    for (int i = 0; i < distinct; ++i) {
        intptr_t handle = host::noHandle;
        host::DirectoryLock taken = host::lockDirectory(directories[i], wait, handle);
        if (taken == host::DirectoryLock::Busy) {
            unlockWorkFiles(lock);
            return LockResult::Busy;
        }
        lock.handles[lock.count++] = taken == host::DirectoryLock::Taken ? handle : host::noHandle;
    }
    return LockResult::Taken;
}

void unlockWorkFiles(WorkLock& lock) {
    for (int i = 0; i < lock.count; ++i)
        if (lock.handles[i] != host::noHandle) host::unlockDirectory(directories[i], lock.handles[i]);
    lock.count = 0;
}

}  // namespace platform
