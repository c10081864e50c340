// POSIX only: text files, byte files, delete and rename, and the pending
// failure that every file operation leaves for the caller to test. Text is read
// and written through the file's own 64 KiB buffer, never a byte per call.
#include "platform/platform.h"
#include "platform/posix_drives.h"
#include "platform/posix_host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// One for the whole program: a failure stays until the caller tests it, and
// while it is pending reads yield nothing and writes do nothing.
bool ioFailed = false;

constexpr char endOfFileMark = 26;  // Ctrl-Z ends a text file
constexpr int textBufferSize = static_cast<int>(sizeof(TextFile::buffer));

void fail() { ioFailed = true; }

bool hostPath(const FileName& dosName, char* host) {
    return posix::hostPathOf(dosName.data(), dosName.size(), host, posix::hostPathCapacity);
}

void resetText(TextFile& file) {
    file.handle = -1;
    file.writing = false;
    file.atEnd = true;
    file.bufferStart = 0;
    file.bufferEnd = 0;
}

// Opening a FIFO without a writer must not hang the run, so the open itself
// never blocks; reads and writes afterwards block as usual.
int openWithoutBlocking(const char* host, int flags) {
    int fd = open(host, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    int current = fcntl(fd, F_GETFL);
    if (current >= 0) fcntl(fd, F_SETFL, current & ~O_NONBLOCK);
    return fd;
}

bool isDirectory(int fd) {
    struct stat info;
    return fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

// Writes all bytes or fails: a short write is a failure.
int writeAll(int fd, const char* bytes, int count) {
    int done = 0;
    while (done < count) {
        ssize_t n = write(fd, bytes + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail();
            return done;
        }
        done += static_cast<int>(n);
    }
    return done;
}

// Reads the next block of a text file; false at its end or on a failure.
bool fillBuffer(TextFile& file) {
    file.bufferStart = 0;
    file.bufferEnd = 0;
    if (file.atEnd) return false;
    while (true) {
        ssize_t n = read(file.handle, file.buffer, sizeof file.buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            fail();
            return false;
        }
        if (n == 0) {
            file.atEnd = true;
            return false;
        }
        file.bufferEnd = static_cast<int>(n);
        return true;
    }
}

bool peekByte(TextFile& file, char& c) {
    if (file.bufferStart == file.bufferEnd && !fillBuffer(file)) return false;
    c = file.buffer[file.bufferStart];
    return true;
}

void flushText(TextFile& file) {
    int count = file.bufferEnd;
    file.bufferEnd = 0;
    if (count > 0) writeAll(file.handle, file.buffer, count);
}

// Whether the open file is the running program's own executable, which is in
// use as the running image; most kernels refuse writing it (ETXTBSY), and we
// refuse it on every kernel.
bool isRunningProgram(const struct stat& info) {
    char own[posix::hostPathCapacity];
    struct stat ownInfo;
    if (!posix::ownExecutablePath(own, sizeof own) || stat(own, &ownInfo) != 0) return false;
    return ownInfo.st_dev == info.st_dev && ownInfo.st_ino == info.st_ino;
}

bool readableText(TextFile& file) {
    if (file.handle >= 0 && !file.writing) return true;
    fail();
    return false;
}

}  // namespace

bool takeIoFailure() {
    bool failed = ioFailed;
    ioFailed = false;
    return failed;
}

bool ioFailurePending() { return ioFailed; }

// ---- Text files -------------------------------------------------------------

void openTextForReading(TextFile& file, const FileName& dosName) {
    resetText(file);
    char host[posix::hostPathCapacity];
    if (!hostPath(dosName, host)) return fail();
    int fd = openWithoutBlocking(host, O_RDONLY);
    if (fd < 0) return fail();
    if (isDirectory(fd)) {
        close(fd);
        return fail();
    }
    file.handle = fd;
    file.atEnd = false;
}

void createText(TextFile& file, const FileName& dosName) {
    resetText(file);
    char host[posix::hostPathCapacity];
    if (!hostPath(dosName, host)) return fail();
    // A link planted where a work file goes must not redirect what we write.
    int fd = openWithoutBlocking(host, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW);
    if (fd < 0) return fail();
    file.handle = fd;
    file.writing = true;
    file.atEnd = false;
}

void readLine(TextFile& file, LongText& line) {
    line.clear();
    if (ioFailed || !readableText(file)) return;
    while (true) {
        if (file.bufferStart == file.bufferEnd && !fillBuffer(file)) {
            if (ioFailed) line.clear();  // a failed read drops the line
            return;
        }
        const char* bytes = file.buffer + file.bufferStart;
        int available = file.bufferEnd - file.bufferStart;
        int k = 0;
        while (k < available && bytes[k] != '\r' && bytes[k] != '\n' && bytes[k] != endOfFileMark) ++k;
        line.append(bytes, k);  // cut at 255; the rest of the line is passed over
        file.bufferStart += k;
        if (k == available) continue;

        char ending = bytes[k];
        if (ending == endOfFileMark) {
            file.atEnd = true;
            file.bufferStart = file.bufferEnd;
            return;
        }
        ++file.bufferStart;
        char next;
        if (ending == '\r' && peekByte(file, next) && next == '\n') ++file.bufferStart;
        return;
    }
}

bool endOfText(TextFile& file) {
    if (ioFailed || !readableText(file)) return false;
    char next;
    if (!peekByte(file, next)) return !ioFailed;
    if (next != endOfFileMark) return false;
    file.atEnd = true;
    file.bufferStart = file.bufferEnd;
    return true;
}

void writeText(TextFile& file, const char* bytes, int count) {
    if (ioFailed || count <= 0) return;
    if (file.handle < 0 || !file.writing) return fail();
    while (count > 0) {
        int room = textBufferSize - file.bufferEnd;
        int n = count < room ? count : room;
        std::memcpy(file.buffer + file.bufferEnd, bytes, static_cast<size_t>(n));
        file.bufferEnd += n;
        bytes += n;
        count -= n;
        if (file.bufferEnd < textBufferSize) continue;
        flushText(file);
        if (ioFailed) return;
    }
}

void writeLineEnd(TextFile& file) { writeText(file, "\n", 1); }

void closeText(TextFile& file) {
    if (file.handle < 0) return;
    // What was written before a failure still reaches the file.
    if (file.writing) flushText(file);
    if (close(file.handle) != 0) fail();
    resetText(file);
}

// ---- Byte files -------------------------------------------------------------

void openForUpdate(ByteFile& file, const FileName& dosName) {
    file.handle = -1;
    char host[posix::hostPathCapacity];
    if (!hostPath(dosName, host)) return fail();
    int fd = openWithoutBlocking(host, O_RDWR);
    if (fd < 0) return fail();  // a directory, no write permission, a running program
    struct stat info;
    // A file that nobody may write is read-only, also for the superuser.
    bool writable = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0222) != 0 &&
                    !isRunningProgram(info);
    if (!writable) {
        close(fd);
        return fail();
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
}

int32_t fileSize(ByteFile& file) {
    struct stat info;
    if (file.handle < 0 || fstat(file.handle, &info) != 0 || info.st_size > INT32_MAX) {
        fail();
        return 0;
    }
    return static_cast<int32_t>(info.st_size);
}

void seekTo(ByteFile& file, int32_t position) {
    if (file.handle < 0 || position < 0 || lseek(file.handle, position, SEEK_SET) < 0) fail();
}

int readBytes(ByteFile& file, void* bytes, int count) {
    if (ioFailed || count <= 0) return 0;
    if (file.handle < 0) {
        fail();
        return 0;
    }
    char* out = static_cast<char*>(bytes);
    int done = 0;
    while (done < count) {
        ssize_t n = read(file.handle, out + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            fail();
            break;
        }
        if (n == 0) break;
        done += static_cast<int>(n);
    }
    return done;
}

int writeBytes(ByteFile& file, const void* bytes, int count) {
    if (ioFailed || count <= 0) return 0;
    if (file.handle < 0) {
        fail();
        return 0;
    }
    return writeAll(file.handle, static_cast<const char*>(bytes), count);
}

void closeBytes(ByteFile& file) {
    if (file.handle < 0) return;
    if (close(file.handle) != 0) fail();
    file.handle = -1;
}

// ---- Whole files --------------------------------------------------------------

void deleteFile(const FileName& dosName) {
    char host[posix::hostPathCapacity];
    if (!hostPath(dosName, host) || unlink(host) != 0) fail();
}

void replaceFile(const FileName& from, const FileName& to) {
    char fromHost[posix::hostPathCapacity];
    char toHost[posix::hostPathCapacity];
    if (!hostPath(from, fromHost) || !hostPath(to, toHost) || rename(fromHost, toHost) != 0) fail();
}

}  // namespace platform

namespace platform::posix {

void noteIoFailure() { ioFailed = true; }
void clearIoFailure() { ioFailed = false; }

}  // namespace platform::posix
