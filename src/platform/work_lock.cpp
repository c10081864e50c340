// The lock that makes runs sharing work directories take turns, the same on
// every host: the distinct directories of the work files, each locked in one
// order. Truly host-independent: the directory of a work file and the lock of
// one directory are the host files' (MS-DOS, one run at a time, locks none).
//
// The programs a run starts are told which directories it holds, in the
// variable ZAV_LOCKS (one directory a line, as much of it as tells it apart,
// those of the runs around it after its own): a compile command that runs ZAV
// again on the same work files would otherwise wait for the run that waits
// for it, for ever.
#include <cstring>

#include "platform/host.h"
#include "platform/platform.h"

namespace platform {

namespace {

constexpr int most = sizeof WorkLock::handles / sizeof WorkLock::handles[0];
constexpr char heldVariable[] = "ZAV_LOCKS";

// The directories of the lock taken last, handles[i] being the lock of
// directories[i] (noHandle where it could not be locked), and for each the
// first of the names given that lies in it.
char directories[most][host::directoryCapacity];
int firstNames[most];

// What ZAV_LOCKS says while this run holds its directories (`told`): the
// ones it holds, then what it said before (`inherited`, null when it was
// unset), if that fits.
char held[most * host::directoryCapacity + 8192];
const char* inherited;
bool told;

char lockName[host::lockNameCapacity];

void copyName(char* to, const char* from) { std::memcpy(to, from, std::strlen(from) + 1); }

// Whether the variable that the program was started with names the directory
// on a line of its own.
bool heldByCaller(const char* directory) {
    const char* line = host::environmentValue(heldVariable);
    if (!line) return false;
    size_t length = static_cast<size_t>(host::identifyingLength(directory));
    while (true) {
        const char* end = line;
        while (*end && *end != '\n') ++end;
        if (static_cast<size_t>(end - line) == length && std::memcmp(line, directory, length) == 0) return true;
        if (!*end) return false;
        line = end + 1;
    }
}

void tellStartedPrograms(const WorkLock& lock) {
    const char* before = host::environmentValue(heldVariable);
    size_t at = 0;
    for (int i = 0; i < lock.count && i < most; ++i) {
        if (lock.handles[i] == host::noHandle) continue;
        size_t length = static_cast<size_t>(host::identifyingLength(directories[i]));
        if (at) held[at++] = '\n';
        std::memcpy(held + at, directories[i], length);
        at += length;
    }
    if (at == 0) return;   // nothing held, nothing to tell
    held[at] = '\0';
    inherited = nullptr;
    if (before && at + 1 + std::strlen(before) < sizeof held) {
        held[at++] = '\n';
        copyName(held + at, before);
        inherited = held + at;
    }
    host::setEnvironmentValue(heldVariable, held);
    told = true;
}

}  // namespace

LockResult lockWorkFiles(WorkLock& lock, const FileName* names, int count, bool wait, LockProblem& problem) {
    // The distinct directories in one order for every run, so that two runs
    // never each hold what the other waits for.
    int distinct = 0;
    for (int i = 0; i < count && distinct < most; ++i) {
        char directory[host::directoryCapacity];
        if (!host::workDirectoryOf(names[i], directory)) continue;   // nothing can be written there
        int at = 0;
        while (at < distinct && std::strcmp(directories[at], directory) < 0) ++at;
        if (at < distinct && std::strcmp(directories[at], directory) == 0) continue;
        for (int k = distinct; k > at; --k) {
            copyName(directories[k], directories[k - 1]);
            firstNames[k] = firstNames[k - 1];
        }
        copyName(directories[at], directory);
        firstNames[at] = i;
        ++distinct;
    }
    lock.count = 0;
    for (int i = 0; i < distinct; ++i) {
        // One the caller holds is looked at, never waited for.
        bool callers = heldByCaller(directories[i]);
        host::LockDetails details = {host::noHandle, 0, nullptr};
        host::DirectoryLock taken = host::lockDirectory(directories[i], wait && !callers, details);
        if (taken == host::DirectoryLock::Busy || taken == host::DirectoryLock::Refused) {
            unlockWorkFiles(lock);
            problem.nameIndex = firstNames[i];
            problem.lockName = host::lockNameOf(directories[i], lockName) ? lockName : "";
            problem.holder = details.holder;
            problem.why = details.why;
            if (taken == host::DirectoryLock::Refused) return LockResult::Refused;
            return callers ? LockResult::HeldByCaller : LockResult::Busy;
        }
        lock.handles[lock.count++] = taken == host::DirectoryLock::Taken ? details.handle : host::noHandle;
    }
    tellStartedPrograms(lock);
    return LockResult::Taken;
}

void unlockWorkFiles(WorkLock& lock) {
    if (!workFilesLocked) return;
    for (int i = 0; i < lock.count; ++i)
        if (lock.handles[i] != host::noHandle) host::unlockDirectory(directories[i], lock.handles[i]);
    if (told) host::setEnvironmentValue(heldVariable, inherited);
    told = false;
    lock.count = 0;
}

}  // namespace platform
