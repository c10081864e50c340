// POSIX only: the places of the work files. A work file is written, read back
// and handed to other programs, so nobody else may reach it: its directory is a
// real directory of this user that no one else may write, the name holds a
// plain file of this user or nothing; and runs that share a work directory take
// turns with it, under a lock on the directory itself (flock), which leaves no
// file behind and goes with the process however it ends.
#include "platform/platform.h"
#include "platform/posix_host.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

constexpr int resolvedCapacity = PATH_MAX > posix::hostPathCapacity ? PATH_MAX : posix::hostPathCapacity;

// The host directory a work file goes into, resolved; false when it does not
// exist (the name itself then cannot be written either).
bool workDirectoryOf(const FileName& dosName, char* host, char* directory) {
    if (!posix::hostPathOf(dosName.data(), dosName.size(), host, posix::hostPathCapacity)) return false;
    char parent[posix::hostPathCapacity];
    std::strcpy(parent, host);
    char* slash = std::strrchr(parent, '/');
    if (!slash) return false;
    if (slash == parent) slash[1] = '\0';
    else *slash = '\0';
    return realpath(parent, directory) != nullptr;
}

void describe(LongText& problem, const char* what, const char* path, const FileName& dosName, const char* why) {
    problem.assign(what);
    problem.append(" \"");
    problem.append(path);
    problem.append("\" of ");
    problem.append(dosName);
    problem.append(why);
}

}  // namespace

bool workFileProblem(const FileName& dosName, LongText& problem) {
    char host[posix::hostPathCapacity];
    char directory[resolvedCapacity];
    if (!workDirectoryOf(dosName, host, directory)) {
        problem.assign(dosName);
        problem.append(" cannot be written: its directory does not exist");
        return true;
    }
    struct stat info;
    if (stat(directory, &info) != 0 || !S_ISDIR(info.st_mode)) {
        describe(problem, "Directory", directory, dosName, " is not a directory");
        return true;
    }
    if (info.st_uid != geteuid()) {
        describe(problem, "Directory", directory, dosName, " belongs to another user");
        return true;
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        describe(problem, "Directory", directory, dosName, " is writable by other users");
        return true;
    }
    if (lstat(host, &info) != 0) return false;   // free: it is created when written
    const char* why = nullptr;
    if (S_ISLNK(info.st_mode)) why = " is a symbolic link";
    else if (!S_ISREG(info.st_mode)) why = " is not a plain file";
    else if (info.st_uid != geteuid()) why = " belongs to another user";
    else if (info.st_nlink != 1) why = " has another name (a hard link)";
    if (!why) return false;
    describe(problem, "File", host, dosName, why);
    return true;
}

LockResult lockWorkFiles(WorkLock& lock, const FileName* names, int count, bool wait) {
    // The distinct directories, in one order for every run, so that two runs
    // never each hold what the other waits for.
    static char directories[4][resolvedCapacity];
    int distinct = 0;
    for (int i = 0; i < count && distinct < 4; ++i) {
        char host[posix::hostPathCapacity];
        char directory[resolvedCapacity];
        if (!workDirectoryOf(names[i], host, directory)) continue;
        int at = 0;
        while (at < distinct && std::strcmp(directories[at], directory) < 0) ++at;
        if (at < distinct && std::strcmp(directories[at], directory) == 0) continue;
        for (int k = distinct; k > at; --k) std::strcpy(directories[k], directories[k - 1]);
        std::strcpy(directories[at], directory);
        ++distinct;
    }
    lock.count = 0;
    for (int i = 0; i < distinct; ++i) {
        int fd = open(directories[i], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) continue;   // nothing can be written there either
        int taken;
        while ((taken = flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB))) != 0 && errno == EINTR) {
        }
        if (taken != 0) {
            bool busy = errno == EWOULDBLOCK;
            close(fd);
            // A file system without locks has no other run to wait for.
            if (!busy) continue;
            unlockWorkFiles(lock);
            return LockResult::Busy;
        }
        lock.handles[lock.count++] = fd;
    }
    return LockResult::Taken;
}

void unlockWorkFiles(WorkLock& lock) {
    for (int i = 0; i < lock.count; ++i) close(static_cast<int>(lock.handles[i]));
    lock.count = 0;
}

}  // namespace platform
