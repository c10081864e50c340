// Windows only: the places of the work files. The name must hold a plain file
// or nothing (a directory or a link there is refused), in a directory that
// exists; who else may write there is the access rules' business, which the
// system keeps per user. Runs that share a work directory take turns under a
// lock file in it, open for no sharing through a handle that the programs the
// run starts inherit: the open file, and so the lock, lasts until the last of
// them has closed it, also when the run itself was killed. A byte-range lock
// (LockFileEx) would not do: it belongs to the process that took it, and ends
// with it while its children still run.
#include "platform/host.h"
#include "platform/platform.h"
#include "platform/win32/win32.h"

#include <windows.h>

#include <cstring>

namespace platform {

namespace {

// The lock of a work directory, as on POSIX. While a run holds it nobody can
// open it, so it names no other file; a run that ends puts it out of the way
// of the next one (unlockDirectory), and it goes once nobody holds it.
constexpr char lockName[] = ".zav-lock";

// The directory part of the name's full path, with its final backslash, and
// whether the name is that of the directory's lock.
bool workDirectory(const FileName& dosName, char (&directory)[MAX_PATH + 1], bool* namesLock = nullptr) {
    char path[host::nameCapacity];
    if (!host::terminatedName(dosName, path)) return false;
    char* namePart = nullptr;
    DWORD n = GetFullPathNameA(path, sizeof directory, directory, &namePart);
    if (n == 0 || n >= sizeof directory || !namePart) return false;
    if (namesLock) *namesLock = lstrcmpiA(namePart, lockName) == 0;
    *namePart = '\0';
    return true;
}

}  // namespace

bool workFileProblem(const FileName& dosName, LongText& problem) {
    char directory[MAX_PATH + 1];
    bool namesLock = false;
    DWORD attributes =
        workDirectory(dosName, directory, &namesLock) ? GetFileAttributesA(directory) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        host::describeMissingDirectory(problem, dosName);
        return true;
    }
    char path[host::nameCapacity];
    if (!host::terminatedName(dosName, path)) return false;
    if (namesLock) {
        host::describeRefusedPlace(problem, "File", nullptr, dosName, " is the lock of its directory");
        return true;
    }
    attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;   // free: it is created when written
    const char* why = nullptr;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) why = " is a link";
    else if (attributes & FILE_ATTRIBUTE_DIRECTORY) why = " is not a plain file";
    if (!why) return false;
    host::describeRefusedPlace(problem, "File", nullptr, dosName, why);
    return true;
}

// Who else may read a file is the access rules' business here.
bool keepPrivate(const FileName&) { return false; }

}  // namespace platform

namespace platform::host {

namespace {

// The form of a directory in the lock: its identity, the volume's serial number
// and the directory's file index in 24 hex digits, then its full path with the
// final backslash. Every run orders the directories by their identity, whatever
// names reach them, so that two runs never each hold what the other waits for.
constexpr int identityLength = 24;

// The directories reached so far: one that the work files reach by two names
// (a share by two server names, a link on it) goes by the first, so that it is
// locked once.
constexpr int most = 4;
char reached[most][directoryCapacity];
int reachedCount = 0;

bool identityOf(const char* path, char (&identity)[identityLength + 1]) {
    constexpr DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE handle = CreateFileA(path, 0, sharing, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool known = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    if (!known) return false;
    wsprintfA(identity, "%08lX%08lX%08lX", info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow);
    return true;
}

// The lock file's name in the directory of that form.
bool lockPathOf(const char* directory, char (&path)[lockNameCapacity]) {
    const char* full = directory + identityLength;
    size_t length = std::strlen(full);
    if (length + sizeof lockName > sizeof path) return false;
    std::memcpy(path, full, length);
    std::memcpy(path + length, lockName, sizeof lockName);
    return true;
}

// Whether the lock file is open by someone else: its sharing refuses us.
bool heldByOthers(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

// Under a name of its own, the lock file no longer keeps the next run waiting
// while a program that the compiler left running (a server) holds it still.
bool moveAside(HANDLE lock) {
    union {
        FILE_RENAME_INFO info;
        char bytes[sizeof(FILE_RENAME_INFO) + 64 * sizeof(WCHAR)];
    } rename;
    std::memset(&rename, 0, sizeof rename);
    char name[64];
    int n = wsprintfA(name, "%s-%08lX-%08lX", lockName, GetCurrentProcessId(), GetTickCount());
    for (int i = 0; i < n; ++i) rename.info.FileName[i] = static_cast<WCHAR>(name[i]);
    rename.info.FileNameLength = static_cast<DWORD>(n * sizeof(WCHAR));
    return SetFileInformationByHandle(lock, FileRenameInfo, &rename, sizeof rename) != 0;
}

}  // namespace

bool workDirectoryOf(const FileName& dosName, char (&directory)[directoryCapacity]) {
    char full[MAX_PATH + 1];
    char identity[identityLength + 1];
    if (!workDirectory(dosName, full) || !identityOf(full, identity)) return false;
    for (int i = 0; i < reachedCount; ++i) {
        if (std::memcmp(reached[i], identity, identityLength) != 0) continue;
        std::strcpy(directory, reached[i]);
        return true;
    }
    std::memcpy(directory, identity, identityLength);
    std::strcpy(directory + identityLength, full);
    if (reachedCount < most) std::strcpy(reached[reachedCount++], directory);
    return true;
}

DirectoryLock lockDirectory(const char* directory, bool wait, LockDetails& details) {
    char path[lockNameCapacity];
    if (!lockPathOf(directory, path)) return DirectoryLock::None;
    // Inherited by the compiler and the macro compiler, which hold the lock
    // with the run.
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    while (true) {
        HANDLE lock = CreateFileA(path, GENERIC_READ | DELETE, 0, &inherited, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (lock != INVALID_HANDLE_VALUE) {
            if (win32::isPlainFile(lock)) {
                details.handle = reinterpret_cast<intptr_t>(lock);
                return DirectoryLock::Taken;
            }
            CloseHandle(lock);
            details.why = " is not a plain file";
            return DirectoryLock::Refused;
        }
        if (!heldByOthers(GetLastError())) {
            // A directory of that name cannot be opened as a file at all.
            DWORD attributes = GetFileAttributesA(path);
            if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
                return DirectoryLock::None;
            details.why = " is not a plain file";
            return DirectoryLock::Refused;
        }
        // A wait looks at the interrupts between its steps, so that Ctrl-C ends it.
        if (!wait || interruption() != 0) return DirectoryLock::Busy;
        Sleep(50);
    }
}

bool lockNameOf(const char* directory, char (&name)[lockNameCapacity]) { return lockPathOf(directory, name); }

// The path only names it: another drive letter, subst or a link reaches it too.
int identifyingLength(const char*) { return identityLength; }

void unlockDirectory(const char*, intptr_t handle) {
    HANDLE lock = reinterpret_cast<HANDLE>(handle);
    // Removed once nobody holds it any more; left in its place when it cannot
    // be moved aside, for the next run to take.
    if (moveAside(lock)) {
        FILE_DISPOSITION_INFO remove = {TRUE};
        SetFileInformationByHandle(lock, FileDispositionInfo, &remove, sizeof remove);
    }
    CloseHandle(lock);
}

}  // namespace platform::host
