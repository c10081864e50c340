// Test support, loaded into the program with LD_PRELOAD: counts the steps the
// system takes for the program's names. Every call that names a file by a
// path costs the system one lookup for each name in that path, so a program
// that asks about each directory on a deep way by its whole path pays the
// square of the depth, and one that looks each name up in the directory
// before pays the depth.
//
//   ZAV_PATH_STEPS=FILE   when the program ends, "CALLS STEPS" is appended to FILE
//
// CALLS counts the calls that name a path, STEPS the names in their paths
// (realpath, which asks about each start of its path in turn, counts each).
// At load the library takes the variable out of the environment: the programs
// the program starts may load the library too, but report nothing.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

char reportPath[4096];
long calls = 0;
long steps = 0;

template <typename F>
F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

long namesIn(const char* path) {
    long n = 0;
    for (const char* p = path; p && *p;) {
        while (*p == '/') ++p;
        if (!*p) break;
        ++n;
        while (*p && *p != '/') ++p;
    }
    return n;
}

void count(const char* path) {
    ++calls;
    steps += namesIn(path);
}

void report() {
    if (!reportPath[0]) return;
    static auto realOpen = real<int (*)(const char*, int, ...)>("open");
    char line[64];
    int n = snprintf(line, sizeof line, "%ld %ld\n", calls, steps);
    int fd = realOpen(reportPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    if (write(fd, line, static_cast<size_t>(n)) != n) {
    }
    close(fd);
    reportPath[0] = '\0';
}

__attribute__((constructor)) void start() {
    const char* file = getenv("ZAV_PATH_STEPS");
    if (file) snprintf(reportPath, sizeof reportPath, "%s", file);
    unsetenv("ZAV_PATH_STEPS");
}

__attribute__((destructor)) void finish() { report(); }

mode_t modeOf(int flags, va_list& more) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(more, int)) : 0;
}

}  // namespace

extern "C" {

// The program ends with _exit, which runs no destructor.
[[noreturn]] void _exit(int status) {
    report();
    static auto realExit = real<void (*)(int)>("_exit");
    realExit(status);
    __builtin_unreachable();
}

int open(const char* path, int flags, ...) {
    va_list more;
    va_start(more, flags);
    mode_t mode = modeOf(flags, more);
    va_end(more);
    count(path);
    static auto f = real<int (*)(const char*, int, ...)>("open");
    return f(path, flags, mode);
}
int open64(const char* path, int flags, ...) {
    va_list more;
    va_start(more, flags);
    mode_t mode = modeOf(flags, more);
    va_end(more);
    count(path);
    static auto f = real<int (*)(const char*, int, ...)>("open64");
    return f(path, flags, mode);
}
int openat(int dir, const char* path, int flags, ...) {
    va_list more;
    va_start(more, flags);
    mode_t mode = modeOf(flags, more);
    va_end(more);
    count(path);
    static auto f = real<int (*)(int, const char*, int, ...)>("openat");
    return f(dir, path, flags, mode);
}
int openat64(int dir, const char* path, int flags, ...) {
    va_list more;
    va_start(more, flags);
    mode_t mode = modeOf(flags, more);
    va_end(more);
    count(path);
    static auto f = real<int (*)(int, const char*, int, ...)>("openat64");
    return f(dir, path, flags, mode);
}

#define ZAV_COUNTED(result, name, params, args, path)            \
    result name params {                                         \
        count(path);                                             \
        static auto f = real<result(*) params>(#name);           \
        return f args;                                           \
    }

ZAV_COUNTED(int, stat, (const char* p, struct stat* s), (p, s), p)
ZAV_COUNTED(int, lstat, (const char* p, struct stat* s), (p, s), p)
ZAV_COUNTED(int, fstatat, (int d, const char* p, struct stat* s, int fl), (d, p, s, fl), p)
ZAV_COUNTED(int, stat64, (const char* p, struct stat64* s), (p, s), p)
ZAV_COUNTED(int, lstat64, (const char* p, struct stat64* s), (p, s), p)
ZAV_COUNTED(int, fstatat64, (int d, const char* p, struct stat64* s, int fl), (d, p, s, fl), p)
ZAV_COUNTED(ssize_t, readlink, (const char* p, char* b, size_t n), (p, b, n), p)
ZAV_COUNTED(ssize_t, readlinkat, (int d, const char* p, char* b, size_t n), (d, p, b, n), p)
ZAV_COUNTED(DIR*, opendir, (const char* p), (p), p)
ZAV_COUNTED(int, access, (const char* p, int m), (p, m), p)
ZAV_COUNTED(int, faccessat, (int d, const char* p, int m, int fl), (d, p, m, fl), p)
ZAV_COUNTED(int, mkdir, (const char* p, mode_t m), (p, m), p)
ZAV_COUNTED(int, unlink, (const char* p), (p), p)
ZAV_COUNTED(int, unlinkat, (int d, const char* p, int fl), (d, p, fl), p)
ZAV_COUNTED(int, chmod, (const char* p, mode_t m), (p, m), p)
ZAV_COUNTED(int, chdir, (const char* p), (p), p)

int rename(const char* from, const char* to) {
    count(from);
    steps += namesIn(to);
    static auto f = real<int (*)(const char*, const char*)>("rename");
    return f(from, to);
}
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    count(from);
    steps += namesIn(to);
    static auto f = real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return f(fromDir, from, toDir, to, flags);
}

char* realpath(const char* path, char* resolved) {
    ++calls;
    long names = namesIn(path);
    steps += names * (names + 1) / 2;
    static auto f = real<char* (*)(const char*, char*)>("realpath");
    return f(path, resolved);
}

}  // extern "C"
