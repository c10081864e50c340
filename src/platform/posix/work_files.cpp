// POSIX only: the places of the work files. A work file is written, read back
// and handed to other programs, so nobody else may reach it: its directory is a
// real directory of this user that no one else may write, the name holds a
// plain file of this user that no one else may write, or nothing; and the files
// are the user's alone to read and write, whatever the umask. Runs that share
// a work directory take turns under a lock file in it that only the user may
// open (flock), held by the programs the run starts too.
#include "platform/host.h"
#include "platform/platform.h"
#include "platform/posix/posix.h"

#include <fcntl.h>
#include <sys/file.h>
#if defined(__linux__)
#include <sys/sysmacros.h>
#endif
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// The lock of a work directory is a file in it that only the user may open
// (the directory is the user's, and no one else may write it): the directory
// itself could be opened, and held locked, by anyone who may read it. The file
// is there only while a run holds it, or after a run was killed or interrupted
// while a program it started may go on, and it holds the holder's process id.
constexpr char lockName[] = "/.zav-lock";

// Whether the host path names the lock file, in any case of a to z: a name
// that does not exist yet is matched to an entry of that spelling.
bool namesTheLock(const char* hostPath) {
    const char* last = std::strrchr(hostPath, '/');
    const char* lock = lockName;
    if (!last) return false;
    for (; *last && *lock; ++last, ++lock)
        if (upcaseChar(*last) != upcaseChar(*lock)) return false;
    return *last == *lock;
}

// The host path of a work file and the directory it goes into, resolved;
// false when that does not exist (the name then cannot be written either).
bool hostAndDirectoryOf(const FileName& dosName, char* hostPath, char (&directory)[host::directoryCapacity]) {
    return posix::hostPathOf(dosName.data(), dosName.size(), hostPath, posix::hostPathCapacity) &&
           posix::resolvedDirectory(hostPath, directory, nullptr);
}

// What another user could change on the way to the work file's directory:
// whatever the checks find there could be swapped for something else before
// the compiler's redirection opens the file by its path. Where nothing on the
// way can be changed by anyone but the user and root, the path leads where it
// led when checked. True, with the problem, when something can.
bool routeProblem(const posix::Route& route, const FileName& dosName, LongText& problem) {
    if (route.hazard == posix::Hazard::None) return false;
    if (route.hazard == posix::Hazard::Directory) {
        host::describeRefusedAncestor(problem, "Directory", route.hazardPath, dosName, route.why);
        return true;
    }
    host::describeRefusedAncestor(problem, "Link", route.hazardPath, dosName, " belongs to ");
    posix::appendOwner(problem, route.linkOwner);
    problem.append(", who may put another in its place; name the directory it leads to instead");
    return true;
}

// The route to the directory that the host path's file goes into; null when
// it leads to no directory.
const posix::Route* routeOfDirectory(char* hostPath) {
    char* slash = std::strrchr(hostPath, '/');
    *slash = '\0';
    const posix::Route* route = posix::routeTo(slash == hostPath ? "/" : hostPath);
    *slash = '/';
    return route;
}

// The same, described when it leads to no directory.
const posix::Route* directoryRoute(char* hostPath, const FileName& dosName, LongText& problem) {
    const posix::Route* route = routeOfDirectory(hostPath);
    if (route) return route;
    char* slash = std::strrchr(hostPath, '/');
    *slash = '\0';
    const char* directory = slash == hostPath ? "/" : hostPath;
    struct stat info;
    char resolved[PATH_MAX > posix::hostPathCapacity ? PATH_MAX : posix::hostPathCapacity];
    if (stat(directory, &info) == 0 && !S_ISDIR(info.st_mode) && realpath(directory, resolved))
        host::describeRefusedPlace(problem, "Directory", resolved, dosName, " is not a directory");
    else
        host::describeMissingDirectory(problem, dosName);
    *slash = '/';
    return nullptr;
}

}  // namespace

bool workFileProblem(const FileName& dosName, LongText& problem) {
    char hostPath[posix::hostPathCapacity];
    if (!posix::hostPathOf(dosName.data(), dosName.size(), hostPath, sizeof hostPath)) {
        host::describeMissingDirectory(problem, dosName);
        return true;
    }
    const posix::Route* route = directoryRoute(hostPath, dosName, problem);
    if (!route) return true;
    if (routeProblem(*route, dosName, problem)) return true;
    const char* directory = route->resolved;
    if (route->owner != posix::userId()) {
        host::describeRefusedPlace(problem, "Directory", directory, dosName, " belongs to another user");
        return true;
    }
    if ((route->mode & (S_IWGRP | S_IWOTH)) != 0) {
        host::describeRefusedPlace(problem, "Directory", directory, dosName, " is writable by other users");
        return true;
    }
    if (namesTheLock(hostPath)) {
        host::describeRefusedPlace(problem, "File", hostPath, dosName, " is the lock of its directory");
        return true;
    }
    struct stat info;
    if (lstat(hostPath, &info) != 0) return false;   // free: it is created when written
    const char* why = nullptr;
    if (S_ISLNK(info.st_mode)) why = " is a symbolic link";
    else if (!S_ISREG(info.st_mode)) why = " is not a plain file";
    else if (info.st_uid != posix::userId()) why = " belongs to another user";
    else if (info.st_nlink != 1) why = " has another name (a hard link)";
    // Whoever may write it may have it open still, and write into this run's
    // files after any change of its rights.
    else if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) why = " is writable by other users";
    if (!why) return false;
    host::describeRefusedPlace(problem, "File", hostPath, dosName, why);
    return true;
}

bool keepPrivate(const FileName& dosName) {
    char hostPath[posix::hostPathCapacity];
    const posix::Route* route = nullptr;
    if (posix::hostPathOf(dosName.data(), dosName.size(), hostPath, sizeof hostPath)) route = routeOfDirectory(hostPath);
    if (!route) {
        host::noteIoFailure();
        return false;
    }
    if ((route->mode & (S_IXGRP | S_IXOTH)) == 0) return false;
    // The old file is gone: one that is there now was put there by someone else.
    posix::entriesMayHaveChanged();
    int fd = open(hostPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        host::noteIoFailure();
        return false;
    }
    bool alone = posix::makeUsersAlone(fd);
    if (close(fd) == 0 && alone) return true;
    unlink(hostPath);
    host::noteIoFailure();
    return false;
}

}  // namespace platform

namespace platform::posix {

bool makeUsersAlone(int fd) {
    struct stat info;
    if (fstat(fd, &info) != 0) return false;
    return makeUsersAlone(fd, info);
}

bool makeUsersAlone(int fd, const struct stat& info) {
    mode_t wanted = (info.st_mode & 07700) | S_IRUSR | S_IWUSR;
    return (info.st_mode & 07777) == wanted || fchmod(fd, wanted) == 0;
}

}  // namespace platform::posix

namespace platform::host {

bool workDirectoryOf(const FileName& dosName, char (&directory)[directoryCapacity]) {
    char hostPath[posix::hostPathCapacity];
    return hostAndDirectoryOf(dosName, hostPath, directory);
}

int identifyingLength(const char* directory) { return static_cast<int>(std::strlen(directory)); }

namespace {

bool lockPathOf(const char* directory, char (&path)[lockNameCapacity]) {
    size_t length = std::strlen(directory);
    if (length + sizeof lockName > sizeof path) return false;
    std::memcpy(path, directory, length);
    std::memcpy(path + length, lockName, sizeof lockName);
    return true;
}

// Whether the open file is still the one the name stands for: the run that
// held it may have removed it between our open and our lock.
bool stillNamed(int fd, const char* path) {
    struct stat open;
    struct stat named;
    return fstat(fd, &open) == 0 && lstat(path, &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

bool tryLock(int fd) {
    int taken;
    while ((taken = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    return taken == 0;
}

void sleepFor(long milliseconds) {
    struct timespec time = {0, milliseconds * 1000 * 1000};
    nanosleep(&time, nullptr);
}

// Opens the lock file of the path (creating it, or only if it is there),
// without following a link and without waiting for a writer (a FIFO in its
// place): a plain file of the user's with one name, or nothing, and why not.
// The file is made the user's alone where its mode allows others in; rights
// that cannot be taken from others let them hold the lock too, which only
// keeps the runs waiting, while without the lock two runs would write each
// other's work files: so it is taken all the same.
int openLock(const char* path, int flags, const char*& why) {
    int fd = open(path, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | flags, 0600);
    struct stat info;
    if (fd < 0) {
        if (lstat(path, &info) != 0) why = " cannot be created";
        else if (S_ISLNK(info.st_mode)) why = " is a symbolic link";
        else if (!S_ISREG(info.st_mode)) why = " is not a plain file";
        else why = " cannot be opened for reading and writing";
        return -1;
    }
    why = nullptr;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) why = " is not a plain file";
    else if (info.st_uid != geteuid()) why = " belongs to another user";
    else if (info.st_nlink != 1) why = " has another name (a hard link)";
    if (!why) {
        static_cast<void>(posix::makeUsersAlone(fd, info));
        return fd;
    }
    close(fd);
    return -1;
}

// The process that took the lock, as the system's table of locks tells it:
// Linux's /proc/locks lists each flock with its taker's id and its file's
// device and inode. Asked only by a run that is about to wait; the holder
// writes nothing into the lock file, whose first block would cost every run
// its allocation. 0 where the host keeps no such table.
uint32_t holderOf(int fd) {
#if defined(__linux__)
    struct stat info;
    if (fstat(fd, &info) != 0) return 0;
    int table = open("/proc/locks", O_RDONLY | O_CLOEXEC);
    if (table < 0) return 0;
    char text[4096];
    int kept = 0;   // the start of a line cut by the end of the last read
    uint32_t holder = 0;
    while (holder == 0) {
        ssize_t got = read(table, text + kept, sizeof text - 1 - kept);
        if (got <= 0) break;
        int end = kept + static_cast<int>(got);
        text[end] = '\0';
        char* line = text;
        for (char* next; holder == 0 && (next = std::strchr(line, '\n')) != nullptr; line = next + 1) {
            *next = '\0';
            // "1: FLOCK  ADVISORY  WRITE 4242 08:02:131073 0 EOF"; a waiter's
            // line has "->" where the kind stands.
            char kind[8];
            long id;
            unsigned deviceMajor, deviceMinor;
            unsigned long long inode;
            if (std::sscanf(line, "%*d: %7s %*s %*s %ld %x:%x:%llu", kind, &id, &deviceMajor, &deviceMinor, &inode) ==
                    5 &&
                std::strcmp(kind, "FLOCK") == 0 && id > 0 && deviceMajor == major(info.st_dev) &&
                deviceMinor == minor(info.st_dev) && inode == info.st_ino)
                holder = static_cast<uint32_t>(id);
        }
        kept = end - static_cast<int>(line - text);
        // A line longer than the buffer is none of the lines looked for.
        if (kept == static_cast<int>(sizeof text) - 1) kept = 0;
        std::memmove(text, line, static_cast<size_t>(kept));
    }
    close(table);
    return holder;
#else
    static_cast<void>(fd);
    return 0;
#endif
}

}  // namespace

bool lockNameOf(const char* directory, char (&name)[lockNameCapacity]) { return lockPathOf(directory, name); }

DirectoryLock lockDirectory(const char* directory, bool wait, LockDetails& details) {
    char path[lockNameCapacity];
    if (!lockPathOf(directory, path)) return DirectoryLock::None;
    while (true) {
        // Not closed on exec: the compiler and the macro compiler hold the
        // lock with the run.
        posix::entriesMayHaveChanged();
        int fd = openLock(path, O_CREAT, details.why);
        if (fd < 0) return DirectoryLock::Refused;
        bool taken = tryLock(fd);
        // A file system without locks has no other run to wait for.
        if (!taken && errno != EWOULDBLOCK) {
            close(fd);
            return DirectoryLock::None;
        }
        // Asked for once, before a wait.
        if (!wait && !taken) details.holder = holderOf(fd);
        // The wait looks again every 50 ms instead of blocking in flock: a
        // program that the compiler left running (a server) may hold the lock
        // file that its run removed, and the next run makes a new one; and an
        // interrupt ends it.
        while (wait && !taken && stillNamed(fd, path) && interruption() == 0) {
            sleepFor(50);
            taken = tryLock(fd);
        }
        if (taken && stillNamed(fd, path)) {
            details.handle = fd;
            return DirectoryLock::Taken;
        }
        close(fd);
        if (!taken && (!wait || interruption() != 0)) return DirectoryLock::Busy;
    }
}

void unlockDirectory(const char* directory, intptr_t handle) {
    int fd = static_cast<int>(handle);
    char path[lockNameCapacity];
    if (!lockPathOf(directory, path)) {
        close(fd);
        return;
    }
    // Removed while it is held, so that nobody takes the removed file; one
    // put in its place by someone else stays.
    posix::entriesMayHaveChanged();
    if (interruption() == 0) {
        if (stillNamed(fd, path)) unlink(path);
        close(fd);
        return;
    }
    // After an interrupt a program of the command may have outlived it and
    // still hold the lock it inherited: then the file stays, so that the
    // next run waits for that program as for a run. The programs that the
    // interrupt ends are given a moment to let go of it.
    close(fd);
    const char* why;
    int again = openLock(path, O_CLOEXEC, why);
    if (again < 0) return;
    bool taken = tryLock(again);
    for (int tries = 0; !taken && tries < 20; ++tries) {
        sleepFor(10);
        taken = tryLock(again);
    }
    if (taken && stillNamed(again, path)) unlink(path);
    close(again);
}

}  // namespace platform::host
