// Windows only: the raw file operations under the portable text and byte
// files, and those on whole files: delete, rename, replace and copy, the
// program's own file, a file's stamp. Every failure is left pending for the
// caller.
#include "platform/host.h"
#include "platform/platform.h"
#include "platform/win32/win32.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

namespace platform {

namespace {

void fail() { host::noteIoFailure(); }

IoReason lastReason = IoReason::Other;

HANDLE handleOf(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
intptr_t numberOf(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? host::noHandle : reinterpret_cast<intptr_t>(handle);
}

// A file we only read may be in use by others in any way; one we write may at
// most be read by others meanwhile.
constexpr DWORD readSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD writeSharing = FILE_SHARE_READ;

// The full path of our own executable, in the wide form, so that a long path
// or one outside the code page still opens.
wchar_t ownPath[32768];

HANDLE openExistingFile(const FileName& name, DWORD access, DWORD sharing) {
    char path[host::nameCapacity];
    if (!host::terminatedName(name, path)) return INVALID_HANDLE_VALUE;
    return CreateFileA(path, access, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

// ---- Raw operations under the text files --------------------------------------

namespace host {

void keepFailureReason() {
    switch (GetLastError()) {
    case ERROR_ACCESS_DENIED: lastReason = IoReason::NoPermission; return;
    case ERROR_WRITE_PROTECT: lastReason = IoReason::ReadOnlyDisk; return;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: lastReason = IoReason::DiskFull; return;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: lastReason = IoReason::InUse; return;
    default: lastReason = IoReason::Other; return;
    }
}

intptr_t openExisting(const FileName& dosName) {
    // A directory does not open without backup semantics, which we never ask for.
    return numberOf(openExistingFile(dosName, GENERIC_READ, readSharing));
}

intptr_t createFile(const FileName& dosName) {
    char path[host::nameCapacity];
    if (!host::terminatedName(dosName, path)) return noHandle;
    // A link planted where a work file goes must not redirect what we write:
    // the link itself is opened, seen for what it is, and left alone. Only a
    // plain file is emptied.
    HANDLE handle = CreateFileA(path, GENERIC_WRITE, writeSharing, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return noHandle;
    if (!win32::isPlainFile(handle) || !SetEndOfFile(handle)) {
        CloseHandle(handle);
        return noHandle;
    }
    return numberOf(handle);
}

int readSome(intptr_t handle, char* bytes, int count) {
    DWORD n = 0;
    if (!ReadFile(handleOf(handle), bytes, static_cast<DWORD>(count), &n, nullptr)) return -1;
    return static_cast<int>(n);
}

int writeSome(intptr_t handle, const char* bytes, int count) {
    DWORD n = 0;
    if (!WriteFile(handleOf(handle), bytes, static_cast<DWORD>(count), &n, nullptr) || n == 0) return -1;
    return static_cast<int>(n);
}

bool closeHandle(intptr_t handle) { return CloseHandle(handleOf(handle)) != 0; }

}  // namespace host

// ---- Byte files -------------------------------------------------------------

void openForUpdate(ByteFile& file, const FileName& dosName) {
    // A directory, a read-only file and a running program all refuse this.
    file.handle = numberOf(openExistingFile(dosName, GENERIC_READ | GENERIC_WRITE, writeSharing));
    if (file.handle == host::noHandle) fail();
}

void openOwnExecutable(ByteFile& file) {
    file.handle = host::noHandle;
    DWORD n = GetModuleFileNameW(nullptr, ownPath, sizeof ownPath / sizeof ownPath[0]);
    if (n == 0 || n >= sizeof ownPath / sizeof ownPath[0]) return fail();
    HANDLE handle =
        CreateFileW(ownPath, GENERIC_READ, readSharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    file.handle = numberOf(handle);
    if (file.handle == host::noHandle) fail();
}

int32_t fileSize(ByteFile& file) {
    LARGE_INTEGER size;
    if (file.handle == host::noHandle || !GetFileSizeEx(handleOf(file.handle), &size) || size.QuadPart > INT32_MAX) {
        fail();
        return 0;
    }
    return static_cast<int32_t>(size.QuadPart);
}

void seekTo(ByteFile& file, int32_t position) {
    LARGE_INTEGER to;
    to.QuadPart = position;
    if (file.handle == host::noHandle || position < 0 ||
        !SetFilePointerEx(handleOf(file.handle), to, nullptr, FILE_BEGIN))
        fail();
}

// ---- Whole files --------------------------------------------------------------

// A file that another program holds open with delete sharing (as the
// interpreter opens what it redirects into) is only marked for deletion, and
// keeps its name until that program closes it: it is renamed first, under the
// name, "~" and this process's number, which nobody else uses, and removed
// from there. One that cannot be renamed (held without delete sharing) cannot
// be removed either; one that is renamed but cannot be removed (read-only)
// goes back under its name.
void deleteFile(const FileName& dosName) {
    char path[host::nameCapacity];
    if (!host::terminatedName(dosName, path)) return fail();
    char aside[host::nameCapacity + 9];
    int n = dosName.size();
    std::memcpy(aside, path, static_cast<size_t>(n));
    aside[n++] = '~';
    for (DWORD id = GetCurrentProcessId(), shift = 32; shift > 0;) {
        shift -= 4;
        aside[n++] = "0123456789ABCDEF"[(id >> shift) & 15];
    }
    aside[n] = '\0';
    if (MoveFileExA(path, aside, 0)) {
        if (DeleteFileA(aside)) return;
        MoveFileExA(aside, path, 0);
        return fail();
    }
    if (!DeleteFileA(path)) fail();
}

void replaceFile(const FileName& from, const FileName& to) {
    char fromPath[host::nameCapacity];
    char toPath[host::nameCapacity];
    if (!host::terminatedName(from, fromPath) || !host::terminatedName(to, toPath) ||
        !MoveFileExA(fromPath, toPath, MOVEFILE_REPLACE_EXISTING))
        fail();
}

void copyFile(const FileName& from, const FileName& to) {
    char fromPath[host::nameCapacity];
    char toPath[host::nameCapacity];
    // The copy keeps the original's attributes.
    if (!host::terminatedName(from, fromPath) || !host::terminatedName(to, toPath) ||
        !CopyFileA(fromPath, toPath, FALSE))
        fail();
}

bool isRunningProgram(const FileName& dosName) {
    char path[host::nameCapacity];
    if (!host::terminatedName(dosName, path)) return false;
    HANDLE named = CreateFileA(path, 0, readSharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (named == INVALID_HANDLE_VALUE) return false;
    bool same = false;
    DWORD n = GetModuleFileNameW(nullptr, ownPath, sizeof ownPath / sizeof ownPath[0]);
    HANDLE own = n == 0 || n >= sizeof ownPath / sizeof ownPath[0]
                     ? INVALID_HANDLE_VALUE
                     : CreateFileW(ownPath, 0, readSharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    BY_HANDLE_FILE_INFORMATION a;
    BY_HANDLE_FILE_INFORMATION b;
    if (own != INVALID_HANDLE_VALUE && GetFileInformationByHandle(named, &a) && GetFileInformationByHandle(own, &b))
        same = a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
               a.nFileIndexLow == b.nFileIndexLow;
    if (own != INVALID_HANDLE_VALUE) CloseHandle(own);
    CloseHandle(named);
    return same;
}

// Windows keeps the file of a running program from being replaced or
// removed; a copy of it can be configured and moved over it afterwards.
const char* runningProgramStays() {
    return "the running program cannot be replaced on Windows; copy it, configure the copy with /CNAME.EXE, "
           "then move the copy over it";
}

void nameAsFound(FileName&) {}

IoReason ioFailureReason() { return lastReason; }

FileStamp stampOf(const FileName& dosName) {
    FileStamp stamp{};
    char path[host::nameCapacity];
    if (!host::terminatedName(dosName, path)) return stamp;
    HANDLE handle = CreateFileA(path, 0, readSharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        stamp.known = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return stamp;
    }
    BY_HANDLE_FILE_INFORMATION info;
    FILE_BASIC_INFO basic;
    if (GetFileInformationByHandle(handle, &info) &&
        GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
        stamp.known = true;
        stamp.exists = true;
        stamp.identity[0] = info.dwVolumeSerialNumber;
        stamp.identity[1] = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        stamp.size = (static_cast<int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        stamp.changed[0] = basic.LastWriteTime.QuadPart;
        stamp.changed[1] = basic.ChangeTime.QuadPart;
    }
    CloseHandle(handle);
    return stamp;
}

}  // namespace platform

namespace platform::win32 {

bool isPlainFile(void* handle) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) return false;
    return (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

}  // namespace platform::win32
