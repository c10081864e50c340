// POSIX only: the places of the work files. A work file is written, read back
// and handed to other programs, so nobody else may reach it: its directory is a
// real directory of this user that no one else may write, the name holds a
// plain file of this user that no one else may write, or nothing; and the files
// are the user's alone to read and write, whatever the umask. Runs that share a work directory take
// turns under a lock on the directory itself (flock), which leaves no file
// behind and goes with the process however it ends.
#include "platform/host.h"
#include "platform/platform.h"
#include "platform/posix/posix.h"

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

// The host path of a work file and the directory it goes into, resolved;
// false when that does not exist (the name then cannot be written either).
bool hostAndDirectoryOf(const FileName& dosName, char* hostPath, char (&directory)[host::directoryCapacity]) {
    return posix::hostPathOf(dosName.data(), dosName.size(), hostPath, posix::hostPathCapacity) &&
           posix::resolvedDirectory(hostPath, directory, nullptr);
}

}  // namespace

bool workFileProblem(const FileName& dosName, LongText& problem) {
    char hostPath[posix::hostPathCapacity];
    char directory[host::directoryCapacity];
    if (!hostAndDirectoryOf(dosName, hostPath, directory)) {
        host::describeMissingDirectory(problem, dosName);
        return true;
    }
    struct stat info;
    if (stat(directory, &info) != 0 || !S_ISDIR(info.st_mode)) {
        host::describeRefusedPlace(problem, "Directory", directory, dosName, " is not a directory");
        return true;
    }
    if (info.st_uid != geteuid()) {
        host::describeRefusedPlace(problem, "Directory", directory, dosName, " belongs to another user");
        return true;
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        host::describeRefusedPlace(problem, "Directory", directory, dosName, " is writable by other users");
        return true;
    }
    if (lstat(hostPath, &info) != 0) return false;   // free: it is created when written
    const char* why = nullptr;
    if (S_ISLNK(info.st_mode)) why = " is a symbolic link";
    else if (!S_ISREG(info.st_mode)) why = " is not a plain file";
    else if (info.st_uid != geteuid()) why = " belongs to another user";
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
    if (!posix::hostPathOf(dosName.data(), dosName.size(), hostPath, posix::hostPathCapacity)) return false;
    struct stat info;
    if (lstat(hostPath, &info) == 0) {
        // Checked before: a plain file of the user, in a place only the user reaches.
        if (S_ISREG(info.st_mode) && (info.st_mode & 077) != 0) chmod(hostPath, info.st_mode & 07700);
        return false;
    }
    int fd = open(hostPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    posix::makeUsersAlone(fd);
    close(fd);
    return true;
}

}  // namespace platform

namespace platform::posix {

void makeUsersAlone(int fd) {
    struct stat info;
    if (fstat(fd, &info) != 0) return;
    mode_t wanted = (info.st_mode & 07700) | S_IRUSR | S_IWUSR;
    if ((info.st_mode & 07777) != wanted) fchmod(fd, wanted);
}

}  // namespace platform::posix

namespace platform::host {

bool workDirectoryOf(const FileName& dosName, char (&directory)[directoryCapacity]) {
    char hostPath[posix::hostPathCapacity];
    return hostAndDirectoryOf(dosName, hostPath, directory);
}

DirectoryLock lockDirectory(const char* directory, bool wait, intptr_t& handle) {
    int fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return DirectoryLock::None;
    int taken;
    while ((taken = flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB))) != 0 && errno == EINTR) {
    }
    if (taken == 0) {
        handle = fd;
        return DirectoryLock::Taken;
    }
    bool busy = errno == EWOULDBLOCK;
    close(fd);
    // A file system without locks has no other run to wait for.
    return busy ? DirectoryLock::Busy : DirectoryLock::None;
}

void unlockDirectory(intptr_t handle) { close(static_cast<int>(handle)); }

}  // namespace platform::host
