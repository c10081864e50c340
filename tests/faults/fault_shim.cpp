// Fault injection for the tests: loaded into the program with LD_PRELOAD, it
// makes chosen file operations fail, so that a test can see what the program
// does when a disk fills up or a file cannot be read.
//
//   ZAV_FAULT="RULE[,RULE...]"   RULE = OPERATION:NAME:COUNT:ERROR
//
// OPERATION  open (an existing file), create (an open with O_CREAT), read,
//            write, close, seek, rename, unlink, chmod (chmod and fchmod),
//            stat (stat, lstat and fstat)
// NAME       a shell pattern matched against the file's last path component,
//            or against the whole path when it holds a "/"; for rename, either
//            name may match
// COUNT      N fails the N-th matching call only, N+ that call and every later one
// ERROR      an errno name (ENOSPC, EIO, EACCES, ...); for write also "short":
//            half the bytes are written and their count returned; for stat also
//            "seconds": the call succeeds with its times cut to the second, as
//            a file system that keeps no finer times gives them
//
// ZAV_FAULT_LOG names a file that receives one line per injected failure, so a
// test can tell that its fault did strike. ZAV_CONSOLE_LOG names a file that
// receives the byte count of each write to standard output, one a line, so a
// test can tell how the console was written. At load the library takes these
// variables and its own LD_PRELOAD entry out of the environment: the programs
// the program starts (the shell, the compiler) run untouched.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

enum Operation { Open, Create, Read, Write, Close, Seek, Rename, Unlink, Chmod, Stat, OperationCount };
const char* const operationNames[] = {"open",   "create", "read",  "write", "close",
                                      "seek",   "rename", "unlink", "chmod", "stat"};

constexpr int shortWrite = -1;
constexpr int wholeSeconds = -2;

struct Rule {
    Operation operation;
    char pattern[256];
    long count;
    bool andLater;
    int error;
    long seen;
};

Rule rules[16];
int ruleCount = 0;
char logPath[4096];
char consoleLogPath[4096];

// The path each open descriptor was opened under.
constexpr int trackedDescriptors = 1024;
char* descriptorPaths[trackedDescriptors];

struct ErrorName {
    const char* name;
    int value;
};
const ErrorName errorNames[] = {
    {"ENOSPC", ENOSPC}, {"EIO", EIO},       {"EACCES", EACCES}, {"ENOENT", ENOENT}, {"EXDEV", EXDEV},
    {"EROFS", EROFS},   {"EPERM", EPERM},   {"EDQUOT", EDQUOT}, {"EBUSY", EBUSY},   {"EMFILE", EMFILE},
    {"EISDIR", EISDIR}, {"EINVAL", EINVAL}, {"short", shortWrite}, {"seconds", wholeSeconds},
};

template <typename F>
F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void appendLine(const char* path, const char* line, int n) {
    static auto realOpen = real<int (*)(const char*, int, ...)>("open");
    static auto realWrite = real<ssize_t (*)(int, const void*, size_t)>("write");
    static auto realClose = real<int (*)(int)>("close");
    int fd = realOpen(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    if (n > 0) realWrite(fd, line, static_cast<size_t>(n));
    realClose(fd);
}

void note(const char* what, const char* path, long count, const char* error) {
    if (!logPath[0]) return;
    char line[4600];
    int n = snprintf(line, sizeof line, "%s %s #%ld %s\n", what, path ? path : "?", count, error);
    appendLine(logPath, line, n < static_cast<int>(sizeof line) ? n : static_cast<int>(sizeof line) - 1);
}

void noteConsoleWrite(ssize_t written) {
    if (!consoleLogPath[0]) return;
    char line[32];
    appendLine(consoleLogPath, line, snprintf(line, sizeof line, "%zd\n", written));
}

bool parseRule(char* text) {
    char* fields[4];
    for (int i = 0; i < 3; ++i) {
        char* colon = strchr(text, ':');
        if (!colon) return false;
        *colon = '\0';
        fields[i] = text;
        text = colon + 1;
    }
    fields[3] = text;
    if (ruleCount >= static_cast<int>(sizeof rules / sizeof rules[0])) return false;
    Rule& rule = rules[ruleCount];
    int op = 0;
    while (op < OperationCount && strcmp(fields[0], operationNames[op]) != 0) ++op;
    if (op == OperationCount) return false;
    rule.operation = static_cast<Operation>(op);
    snprintf(rule.pattern, sizeof rule.pattern, "%s", fields[1]);
    char* end = nullptr;
    rule.count = strtol(fields[2], &end, 10);
    rule.andLater = end && *end == '+';
    if (rule.count < 1) return false;
    rule.error = 0;
    for (const ErrorName& e : errorNames)
        if (strcmp(fields[3], e.name) == 0) rule.error = e.value;
    if (rule.error == 0) return false;
    rule.seen = 0;
    ++ruleCount;
    return true;
}

// Drops this library's own entry from LD_PRELOAD.
void leaveEnvironment() {
    const char* preload = getenv("LD_PRELOAD");
    if (preload) {
        char kept[8192] = "";
        char copy[8192];
        snprintf(copy, sizeof copy, "%s", preload);
        for (char* entry = strtok(copy, ": "); entry; entry = strtok(nullptr, ": ")) {
            if (strstr(entry, "zav_fault_shim")) continue;
            if (kept[0]) strncat(kept, ":", sizeof kept - strlen(kept) - 1);
            strncat(kept, entry, sizeof kept - strlen(kept) - 1);
        }
        if (kept[0])
            setenv("LD_PRELOAD", kept, 1);
        else
            unsetenv("LD_PRELOAD");
    }
    unsetenv("ZAV_FAULT");
    unsetenv("ZAV_FAULT_LOG");
    unsetenv("ZAV_CONSOLE_LOG");
}

__attribute__((constructor)) void loadRules() {
    const char* log = getenv("ZAV_FAULT_LOG");
    if (log) snprintf(logPath, sizeof logPath, "%s", log);
    const char* consoleLog = getenv("ZAV_CONSOLE_LOG");
    if (consoleLog) snprintf(consoleLogPath, sizeof consoleLogPath, "%s", consoleLog);
    const char* spec = getenv("ZAV_FAULT");
    if (spec) {
        char copy[8192];
        snprintf(copy, sizeof copy, "%s", spec);
        char* save = nullptr;
        for (char* text = strtok_r(copy, ",", &save); text; text = strtok_r(nullptr, ",", &save))
            if (!parseRule(text)) note("bad-rule", text, 0, "-");
    }
    leaveEnvironment();
}

bool nameMatches(const char* pattern, const char* path) {
    if (!path) return false;
    if (strchr(pattern, '/')) return fnmatch(pattern, path, 0) == 0;
    const char* slash = strrchr(path, '/');
    return fnmatch(pattern, slash ? slash + 1 : path, 0) == 0;
}

// The error to inject for this call, 0 for none. Every rule that names the
// call counts it, whichever of them strikes.
int faultFor(Operation operation, const char* path, const char* otherPath = nullptr) {
    int error = 0;
    for (int i = 0; i < ruleCount; ++i) {
        Rule& rule = rules[i];
        if (rule.operation != operation) continue;
        bool first = nameMatches(rule.pattern, path);
        if (!first && !nameMatches(rule.pattern, otherPath)) continue;
        long number = ++rule.seen;
        if (error != 0 || (number != rule.count && !(rule.andLater && number > rule.count))) continue;
        const char* name = "?";
        for (const ErrorName& e : errorNames)
            if (e.value == rule.error) name = e.name;
        note(operationNames[operation], first ? path : otherPath, number, name);
        error = rule.error;
    }
    return error;
}

const char* pathOf(int fd) { return fd >= 0 && fd < trackedDescriptors ? descriptorPaths[fd] : nullptr; }

void track(int fd, const char* path) {
    if (fd < 0 || fd >= trackedDescriptors) return;
    free(descriptorPaths[fd]);
    descriptorPaths[fd] = path ? strdup(path) : nullptr;
}

mode_t modeArgument(int flags, va_list args) {
    bool hasMode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    return hasMode ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

// The one body of every open wrapper: a fault, or the real call, tracked.
template <typename RealOpen>
int openTracked(const char* path, int flags, RealOpen realOpen) {
    int error = faultFor((flags & O_CREAT) ? Create : Open, path);
    if (error) {
        errno = error;
        return -1;
    }
    int fd = realOpen();
    if (fd >= 0) track(fd, path);
    return fd;
}

// A stat call: a fault, or the real call, with its times cut to the second
// where the rule says so.
template <typename RealStat>
int statWithFaults(const char* path, struct stat* info, RealStat realStat) {
    int error = faultFor(Stat, path);
    if (error > 0) {
        errno = error;
        return -1;
    }
    int result = realStat();
    if (result == 0 && error == wholeSeconds) {
        info->st_atim.tv_nsec = 0;
        info->st_mtim.tv_nsec = 0;
        info->st_ctim.tv_nsec = 0;
    }
    return result;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    static auto call = real<int (*)(const char*, int, ...)>("open");
    va_list args;
    va_start(args, flags);
    mode_t mode = modeArgument(flags, args);
    va_end(args);
    return openTracked(path, flags, [&] { return call(path, flags, mode); });
}

int open64(const char* path, int flags, ...) {
    static auto call = real<int (*)(const char*, int, ...)>("open64");
    va_list args;
    va_start(args, flags);
    mode_t mode = modeArgument(flags, args);
    va_end(args);
    return openTracked(path, flags, [&] { return call(path, flags, mode); });
}

int openat(int dirfd, const char* path, int flags, ...) {
    static auto call = real<int (*)(int, const char*, int, ...)>("openat");
    va_list args;
    va_start(args, flags);
    mode_t mode = modeArgument(flags, args);
    va_end(args);
    return openTracked(path, flags, [&] { return call(dirfd, path, flags, mode); });
}

ssize_t read(int fd, void* buffer, size_t count) {
    static auto call = real<ssize_t (*)(int, void*, size_t)>("read");
    int error = pathOf(fd) ? faultFor(Read, pathOf(fd)) : 0;
    if (error > 0) {
        errno = error;
        return -1;
    }
    return call(fd, buffer, count);
}

ssize_t write(int fd, const void* buffer, size_t count) {
    static auto call = real<ssize_t (*)(int, const void*, size_t)>("write");
    int error = pathOf(fd) ? faultFor(Write, pathOf(fd)) : 0;
    if (error == shortWrite) return count > 1 ? call(fd, buffer, count / 2) : 0;
    if (error) {
        errno = error;
        return -1;
    }
    ssize_t written = call(fd, buffer, count);
    if (fd == STDOUT_FILENO) noteConsoleWrite(written);
    return written;
}

int close(int fd) {
    static auto call = real<int (*)(int)>("close");
    int error = pathOf(fd) ? faultFor(Close, pathOf(fd)) : 0;
    track(fd, nullptr);
    int result = call(fd);
    if (error > 0) {
        // The descriptor is gone all the same, as after a real failed close.
        errno = error;
        return -1;
    }
    return result;
}

off_t lseek(int fd, off_t offset, int whence) {
    static auto call = real<off_t (*)(int, off_t, int)>("lseek");
    int error = pathOf(fd) ? faultFor(Seek, pathOf(fd)) : 0;
    if (error > 0) {
        errno = error;
        return -1;
    }
    return call(fd, offset, whence);
}

off64_t lseek64(int fd, off64_t offset, int whence) {
    static auto call = real<off64_t (*)(int, off64_t, int)>("lseek64");
    int error = pathOf(fd) ? faultFor(Seek, pathOf(fd)) : 0;
    if (error > 0) {
        errno = error;
        return -1;
    }
    return call(fd, offset, whence);
}

int rename(const char* from, const char* to) {
    static auto call = real<int (*)(const char*, const char*)>("rename");
    int error = faultFor(Rename, from, to);
    if (error > 0) {
        errno = error;
        return -1;
    }
    return call(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    static auto call = real<int (*)(int, const char*, int, const char*)>("renameat");
    int error = faultFor(Rename, from, to);
    if (error > 0) {
        errno = error;
        return -1;
    }
    return call(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    static auto call = real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    int error = faultFor(Rename, from, to);
    if (error > 0) {
        errno = error;
        return -1;
    }
    return call(fromDir, from, toDir, to, flags);
}

int stat(const char* path, struct stat* info) {
    static auto call = real<int (*)(const char*, struct stat*)>("stat");
    return statWithFaults(path, info, [&] { return call(path, info); });
}

int lstat(const char* path, struct stat* info) {
    static auto call = real<int (*)(const char*, struct stat*)>("lstat");
    return statWithFaults(path, info, [&] { return call(path, info); });
}

int fstat(int fd, struct stat* info) {
    static auto call = real<int (*)(int, struct stat*)>("fstat");
    return statWithFaults(pathOf(fd), info, [&] { return call(fd, info); });
}

int chmod(const char* path, mode_t mode) {
    static auto call = real<int (*)(const char*, mode_t)>("chmod");
    int error = faultFor(Chmod, path);
    if (error > 0) {
        errno = error;
        return -1;
    }
    return call(path, mode);
}

int fchmod(int fd, mode_t mode) {
    static auto call = real<int (*)(int, mode_t)>("fchmod");
    int error = pathOf(fd) ? faultFor(Chmod, pathOf(fd)) : 0;
    if (error > 0) {
        errno = error;
        return -1;
    }
    return call(fd, mode);
}

int unlink(const char* path) {
    static auto call = real<int (*)(const char*)>("unlink");
    int error = faultFor(Unlink, path);
    if (error > 0) {
        errno = error;
        return -1;
    }
    return call(path);
}

}  // extern "C"
