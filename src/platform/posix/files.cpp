// POSIX only: the raw file operations under the portable text and byte
// files, and those on whole files: delete, rename, replace and copy, the
// program's own file, a file's stamp. Every failure is left pending for the
// caller.
#include "platform/host.h"
#include "platform/platform.h"
#include "platform/posix/posix.h"

#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

void fail() { host::noteIoFailure(); }

// A failure that no failed call of the system explains, or one that must not
// be read as the last call's: it is noted with that error.
void failWith(int error) {
    errno = error;
    fail();
}

IoReason lastReason = IoReason::Other;

bool hostPath(const FileName& dosName, char* host) {
    return posix::hostPathOf(dosName.data(), dosName.size(), host, posix::hostPathCapacity);
}

// Opening a FIFO without a writer must not hang the run, so the open itself
// never blocks; reads and writes afterwards block as usual (a plain file never
// does). Gives what the file is as well.
int openWithoutBlocking(const char* host, int flags, struct stat& info, mode_t created = 0666) {
    int fd = open(host, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, created);
    if (fd < 0) return -1;
    if (fstat(fd, &info) != 0) {
        int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    if (S_ISREG(info.st_mode)) return fd;
    int current = fcntl(fd, F_GETFL);
    if (current >= 0) fcntl(fd, F_SETFL, current & ~O_NONBLOCK);
    return fd;
}

// Only files and FIFOs are read as text: a directory has no lines, and a device
// (a terminal, /dev/zero) could keep a reading waiting or going for ever.
bool readsAsText(const struct stat& info) { return S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode); }

// The running program's executable is read for the configuration block at its
// end in small steps that go back and forth: its tail is read at once when it
// is opened, and the steps are taken in that copy.
struct OwnTail {
    int fd = -1;
    int64_t size;
    int64_t start;      // of the copy in the file
    int length;
    int64_t position;   // where the next read starts
    char bytes[8192];
} ownTail;

// Whether the open file is the running program's own executable, which is in
// use as the running image; most kernels refuse writing it (ETXTBSY), and we
// refuse it on every kernel.
bool isRunningImage(const struct stat& info) {
    char own[posix::hostPathCapacity];
    struct stat ownInfo;
    if (!posix::ownExecutablePath(own, sizeof own) || stat(own, &ownInfo) != 0) return false;
    return ownInfo.st_dev == info.st_dev && ownInfo.st_ino == info.st_ino;
}

}  // namespace

// ---- Raw operations under the text files --------------------------------------

namespace host {

void keepFailureReason() {
    switch (errno) {
    case EACCES:
    case EPERM: lastReason = IoReason::NoPermission; return;
    case EROFS: lastReason = IoReason::ReadOnlyDisk; return;
    case ENOSPC:
    case EDQUOT: lastReason = IoReason::DiskFull; return;
    case ETXTBSY:
    case EBUSY: lastReason = IoReason::InUse; return;
    default: lastReason = IoReason::Other; return;
    }
}

intptr_t openExisting(const FileName& dosName) {
    char path[posix::hostPathCapacity];
    if (!hostPath(dosName, path)) return noHandle;
    struct stat info;
    int fd = openWithoutBlocking(path, O_RDONLY, info);
    if (fd < 0) return noHandle;
    if (!readsAsText(info)) {
        close(fd);
        return noHandle;
    }
    return fd;
}

intptr_t createFile(const FileName& dosName) {
    char path[posix::hostPathCapacity];
    if (!hostPath(dosName, path)) return noHandle;
    // A link planted where a work file goes must not redirect what we write.
    posix::entriesMayHaveChanged();
    struct stat info;
    int fd = openWithoutBlocking(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, info, 0600);
    if (fd < 0) return noHandle;
    // The files written here are work files, the user's alone whatever the umask.
    if (posix::makeUsersAlone(fd, info)) return fd;
    close(fd);
    return noHandle;
}

int readSome(intptr_t handle, char* bytes, int count) {
    if (handle == ownTail.fd && ownTail.fd >= 0) {
        OwnTail& t = ownTail;
        int64_t at = t.position - t.start;
        if (at >= 0 && at < t.length && at < static_cast<int64_t>(sizeof t.bytes)) {
            size_t left = sizeof t.bytes - static_cast<size_t>(at);
            if (left > static_cast<size_t>(t.length - at)) left = static_cast<size_t>(t.length - at);
            size_t n = static_cast<size_t>(count) < left ? static_cast<size_t>(count) : left;
            std::memcpy(bytes, t.bytes + at, n);
            t.position += static_cast<int64_t>(n);
            return static_cast<int>(n);
        }
        ssize_t n = pread(t.fd, bytes, static_cast<size_t>(count), t.position);
        if (n < 0) return -1;
        t.position += n;
        return static_cast<int>(n);
    }
    while (true) {
        ssize_t n = read(static_cast<int>(handle), bytes, static_cast<size_t>(count));
        if (n < 0 && errno == EINTR) continue;
        return n < 0 ? -1 : static_cast<int>(n);
    }
}

int writeSome(intptr_t handle, const char* bytes, int count) {
    while (true) {
        ssize_t n = write(static_cast<int>(handle), bytes, static_cast<size_t>(count));
        if (n < 0 && errno == EINTR) continue;
        return n <= 0 ? -1 : static_cast<int>(n);
    }
}

bool closeHandle(intptr_t handle) {
    if (handle == ownTail.fd) ownTail.fd = -1;
    return close(static_cast<int>(handle)) == 0;
}

bool isPlainFile(intptr_t handle) {
    struct stat info;
    return fstat(static_cast<int>(handle), &info) == 0 && S_ISREG(info.st_mode);
}

int readAt(intptr_t handle, char* bytes, int count, int64_t at) {
    while (true) {
        ssize_t n = pread(static_cast<int>(handle), bytes, static_cast<size_t>(count), static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        return n < 0 ? -1 : static_cast<int>(n);
    }
}

}  // namespace host

// ---- Byte files -------------------------------------------------------------

void openForUpdate(ByteFile& file, const FileName& dosName) {
    file.handle = -1;
    char host[posix::hostPathCapacity];
    if (!hostPath(dosName, host)) return fail();
    struct stat info;
    int fd = openWithoutBlocking(host, O_RDWR, info);
    if (fd < 0) return fail();  // a directory, no write permission, a running program
    int refusal = 0;
    if (!S_ISREG(info.st_mode))
        refusal = EINVAL;
    else if ((info.st_mode & 0222) == 0)
        refusal = EACCES;   // a file that nobody may write is read-only, also for the superuser
    else if (isRunningImage(info))
        refusal = ETXTBSY;
    if (refusal != 0) {
        close(fd);
        return failWith(refusal);
    }
    file.handle = fd;
}

void openOwnExecutable(ByteFile& file) {
    file.handle = -1;
#if defined(__linux__)
    const char* own = "/proc/self/exe";
#else
    char own[posix::hostPathCapacity];
    if (!posix::ownExecutablePath(own, sizeof own)) return fail();
#endif
    int fd = open(own, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail();
    file.handle = fd;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return;
    OwnTail& t = ownTail;
    t.size = info.st_size;
    t.start = t.size > static_cast<int64_t>(sizeof t.bytes) ? t.size - static_cast<int64_t>(sizeof t.bytes) : 0;
    ssize_t n = pread(fd, t.bytes, static_cast<size_t>(t.size - t.start), t.start);
    if (n < 0) return;
    t.length = static_cast<int>(n);
    t.position = 0;
    t.fd = fd;
}

int32_t fileSize(ByteFile& file) {
    if (file.handle == ownTail.fd && ownTail.fd >= 0) {
        if (ownTail.size <= INT32_MAX) return static_cast<int32_t>(ownTail.size);
        fail();
        return 0;
    }
    struct stat info;
    if (file.handle < 0 || fstat(file.handle, &info) != 0 || info.st_size > INT32_MAX) {
        fail();
        return 0;
    }
    return static_cast<int32_t>(info.st_size);
}

void seekTo(ByteFile& file, int32_t position) {
    if (file.handle >= 0 && file.handle == ownTail.fd && position >= 0) {
        ownTail.position = position;
        return;
    }
    if (file.handle < 0 || position < 0 || lseek(file.handle, position, SEEK_SET) < 0) fail();
}

// ---- Whole files --------------------------------------------------------------

void deleteFile(const FileName& dosName) {
    char host[posix::hostPathCapacity];
    posix::entriesMayHaveChanged();
    if (!hostPath(dosName, host) || unlink(host) != 0) fail();
}

namespace {

// Replacing a regular file by swapping the two names, then removing the old
// one: rename() over an existing file makes ext4 write the whole new file out
// at once, which for a large error copy costs more than the rest of the run.
// The target is never missing either way. Where the swap is not supported,
// false, and nothing has changed.
#if defined(__linux__) && defined(RENAME_EXCHANGE)

// Files from this size on are let go by a helper process.
constexpr off_t largeFile = 8 << 20;

// Closes every descriptor but the two.
void closeAllBut(int a, int b) {
    if (a > b) std::swap(a, b);
    if (a > 0) close_range(0, static_cast<unsigned>(a - 1), 0);
    if (b > a + 1) close_range(static_cast<unsigned>(a + 1), static_cast<unsigned>(b - 1), 0);
    close_range(static_cast<unsigned>(b + 1), ~0U, 0);
}

// Freeing the blocks of a large file whose name is gone takes the kernel long
// (tens of milliseconds for 256 MB on ext4), and it happens where the file's
// last descriptor is closed. That one is handed to a helper process, which
// closes it once this process has closed its own; the run waits for neither.
// The file is gone whatever becomes of the helper: the kernel frees it when
// the helper ends, however it ends. Without the helper this process frees it.
void letGoOf(int fd) {
    int done[2];
    if (pipe2(done, O_CLOEXEC) != 0) {
        close(fd);
        return;
    }
    pid_t helper = fork();
    if (helper == 0) {
        // A signal ends it as any process, this one's handlers not run.
        for (int signal = 1; signal < NSIG; ++signal) std::signal(signal, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // Nothing else of this process is kept open: not the console, whose
        // readers wait for its end, nor the lock of the work directory.
        closeAllBut(fd, done[0]);
        char byte;
        while (read(done[0], &byte, 1) < 0 && errno == EINTR) {
        }
        close(fd);
        _exit(0);
    }
    close(done[0]);
    close(fd);
    close(done[1]);
}

#endif

bool exchangeAndRemove(const char* fromHost, const char* toHost) {
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    struct stat target;
    if (lstat(toHost, &target) != 0 || !S_ISREG(target.st_mode)) return false;
    // Held open, the old file is freed where this descriptor is closed, not
    // by the removal of its name.
    int old = target.st_size >= largeFile ? open(toHost, O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | O_NONBLOCK) : -1;
    if (renameat2(AT_FDCWD, fromHost, AT_FDCWD, toHost, RENAME_EXCHANGE) != 0) {
        if (old >= 0) close(old);
        return false;
    }
    // The old file now has the copy's name.
    if (unlink(fromHost) == 0) {
        if (old >= 0) letGoOf(old);
        return true;
    }
    if (old >= 0) close(old);
    // Swapped back, so that a failure leaves the target as it was, as the
    // callers take it to be: they remove what has the copy's name.
    renameat2(AT_FDCWD, fromHost, AT_FDCWD, toHost, RENAME_EXCHANGE);
    fail();
    return true;
#else
    (void)fromHost;
    (void)toHost;
    return false;
#endif
}

}  // namespace

void replaceFile(const FileName& from, const FileName& to) {
    char fromHost[posix::hostPathCapacity];
    char toHost[posix::hostPathCapacity];
    if (!hostPath(from, fromHost) || !hostPath(to, toHost)) return fail();
    posix::entriesMayHaveChanged();
    if (exchangeAndRemove(fromHost, toHost)) return;
    if (rename(fromHost, toHost) != 0) fail();
}

void copyFile(const FileName& from, const FileName& to) {
    char fromHost[posix::hostPathCapacity];
    char toHost[posix::hostPathCapacity];
    if (!hostPath(from, fromHost) || !hostPath(to, toHost)) return fail();
    // Only what stopped the writing of the copy is its failure's reason: an
    // original that cannot be read says nothing of the place of the copy.
    int in = open(fromHost, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (in < 0) return failWith(EIO);
    struct stat info;
    int out = -1;
    int error = EIO;
    posix::entriesMayHaveChanged();
    struct stat outInfo;
    if (fstat(in, &info) == 0 && S_ISREG(info.st_mode)) {
        out = openWithoutBlocking(toHost, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, outInfo);
        if (out < 0) error = errno;
    }
    bool copied = out >= 0;
    char block[1 << 16];
    while (copied) {
        int n = host::readSome(in, block, sizeof block);
        if (n <= 0) {
            copied = n == 0;
            break;
        }
        copied = host::writeWhole(out, block, n) == n;
        if (!copied) error = errno;
    }
    // The mode as the original has it, whatever the umask would make of it.
    if (copied && fchmod(out, info.st_mode & 07777) != 0) {
        copied = false;
        error = errno;
    }
    close(in);
    if (out >= 0 && close(out) != 0 && copied) {
        copied = false;
        error = errno;
    }
    if (copied) return;
    if (out >= 0) unlink(toHost);
    failWith(error);
}

bool isRunningProgram(const FileName& dosName) {
    char host[posix::hostPathCapacity];
    struct stat info;
    return hostPath(dosName, host) && stat(host, &info) == 0 && isRunningImage(info);
}

// A running program's file is replaced in one step (a copy beside it renamed
// over it), which POSIX allows.
const char* runningProgramStays() { return ""; }

// The host path tells which entry the name reached: X.EXE itself, or x.
void nameAsFound(FileName& dosName) {
    constexpr int exeLength = 4;
    int n = dosName.size();
    if (n <= exeLength || strncasecmp(dosName.data() + n - exeLength, ".EXE", exeLength) != 0) return;
    char host[posix::hostPathCapacity];
    if (!hostPath(dosName, host)) return;
    size_t hostLength = std::strlen(host);
    if (hostLength > exeLength && strcasecmp(host + hostLength - exeLength, ".EXE") == 0) return;
    dosName.assign(dosName.data(), n - exeLength);
}

IoReason ioFailureReason() { return lastReason; }

FileStamp stampOf(const FileName& dosName) {
    FileStamp stamp{};
    char host[posix::hostPathCapacity];
    if (!hostPath(dosName, host)) return stamp;
    struct stat info;
    if (stat(host, &info) != 0) {
        stamp.known = errno == ENOENT;
        return stamp;
    }
    stamp.known = true;
    stamp.exists = true;
    stamp.identity[0] = static_cast<uint64_t>(info.st_dev);
    stamp.identity[1] = static_cast<uint64_t>(info.st_ino);
    stamp.size = static_cast<int64_t>(info.st_size);
#if defined(__APPLE__)
    stamp.changed[0] = static_cast<int64_t>(info.st_mtimespec.tv_sec) * 1000000000 + info.st_mtimespec.tv_nsec;
    stamp.changed[1] = static_cast<int64_t>(info.st_ctimespec.tv_sec) * 1000000000 + info.st_ctimespec.tv_nsec;
#else
    stamp.changed[0] = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.changed[1] = static_cast<int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
#endif
    return stamp;
}

}  // namespace platform
