// Windows only: names, the whole expansion of a full name (which
// system_names.cpp makes the program's full-path expansion) and the directory
// search. Drive letters, backslashes and the current directory of each drive
// are the system's own here, so names pass through untranslated; only the case
// of a to z and the "." and ".." steps are the program's to settle.
#include "base/path_steps.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "platform/win32/win32.h"

#include <windows.h>

#include <cstring>

namespace platform {

namespace {

// A full path under construction: the current directory as the system gives
// it (up to the longest path it knows) plus a name of the program.
constexpr int workCapacity = 32768 + 1024;
char currentDirectory[32768];
char expansion[workCapacity];

// The current directory of the drive below its root ("DIR\SUB", no leading
// backslash; empty at the root). For the current drive it is the process's
// own; for another drive the one the system keeps for it, else its root.
const char* currentDirectoryOf(char letter, int& length) {
    length = 0;
    DWORD n = GetCurrentDirectoryA(sizeof currentDirectory, currentDirectory);
    bool known = n >= 3 && n < sizeof currentDirectory && currentDirectory[1] == ':' &&
                 upcaseChar(currentDirectory[0]) == letter;
    if (!known) {
        char drive[3] = {letter, ':', '\0'};
        n = GetFullPathNameA(drive, sizeof currentDirectory, currentDirectory, nullptr);
        known = n >= 3 && n < sizeof currentDirectory && currentDirectory[1] == ':';
    }
    if (!known) return currentDirectory;
    length = static_cast<int>(n) - 3;
    return currentDirectory + 3;
}

// A name of no drive (a share, \\SERVER\SHARE\...), or any name while the
// process stands in such a directory: the system expands it, and only the
// case of a to z is ours to change. The length of the expansion, or -1.
int expandOnHost(const char* name, int length) {
    char given[1025];
    std::memcpy(given, name, static_cast<size_t>(length));
    given[length] = '\0';
    DWORD n = GetFullPathNameA(given, sizeof expansion, expansion, nullptr);
    if (n == 0 || n >= sizeof expansion) return -1;
    for (DWORD i = 0; i < n; ++i) expansion[i] = upcaseChar(expansion[i]);
    return static_cast<int>(n);
}

// Wildcards would let the search find a name that no file has; they are
// never part of a file's name on this system.
bool holdsWildcard(const char* name) { return std::strpbrk(name, "*?<>\"") != nullptr; }

// A DOS search admits plain files always, and a hidden, system or directory
// entry only when the mask names each of those attributes it has.
bool admittedBy(DWORD attributes, int mask) {
    int dos = 0;
    if (attributes & FILE_ATTRIBUTE_HIDDEN) dos |= 0x02;
    if (attributes & FILE_ATTRIBUTE_SYSTEM) dos |= 0x04;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) dos |= attrDirectory;
    return (dos & ~mask) == 0;
}

// The whole expansion of the name, in `expansion`: its length, or -1.
int expandWhole(const char* name, int length) {
    if (length < 0) length = 0;
    if (length > 1024) length = 1024;
    if (std::memchr(name, '\0', static_cast<size_t>(length))) return -1;
    if (length >= 2 && isPathSeparator(name[0]) && isPathSeparator(name[1])) return expandOnHost(name, length);

    int p = 0;
    char letter;
    if (length >= 2 && name[1] == ':') {
        letter = upcaseChar(name[0]);
        p = 2;
    } else {
        DWORD n = GetCurrentDirectoryA(sizeof currentDirectory, currentDirectory);
        if (n < 2 || n >= sizeof currentDirectory || currentDirectory[1] != ':') return expandOnHost(name, length);
        letter = upcaseChar(currentDirectory[0]);
    }

    int dirLength;
    const char* dir = currentDirectoryOf(letter, dirLength);
    return joinFullPath(letter, dir, dirLength, name + p, length - p, true, expansion, workCapacity);
}
}  // namespace

bool driveExists(char letter) {
    letter = upcaseChar(letter);
    if (letter < 'A' || letter > 'Z') return false;
    char root[] = {letter, ':', '\\', '\0'};
    return GetDriveTypeA(root) != DRIVE_NO_ROOT_DIR;
}

bool entryExists(const FileName& dosName, int attributeMask) {
    char name[host::nameCapacity];
    if (!host::terminatedName(dosName, name) || name[0] == '\0' || holdsWildcard(name)) return false;
    if (namesDriveRoot(name)) {
        DWORD attributes = GetFileAttributesA(name);
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
               (attributeMask & attrDirectory);
    }
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(name, &entry);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool found = false;
    do {
        found = admittedBy(entry.dwFileAttributes, attributeMask);
    } while (!found && FindNextFileA(search, &entry));
    FindClose(search);
    return found;
}
}  // namespace platform

namespace platform::host {

const char* wholeExpansion(const char* name, int length, int& n) {
    n = expandWhole(name, length);
    return n < 0 ? nullptr : expansion;
}

// Links and substituted drives may give one file two names.
bool sameHostFile(const FileName& a, const FileName& b) {
    FileName fullA;
    FileName fullB;
    expandFullPath(a.data(), a.size(), fullA);
    expandFullPath(b.data(), b.size(), fullB);
    char pathA[host::nameCapacity];
    char pathB[host::nameCapacity];
    if (!host::terminatedName(fullA, pathA) || !host::terminatedName(fullB, pathB)) return false;
    constexpr DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE fileA = CreateFileA(pathA, 0, sharing, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    HANDLE fileB = CreateFileA(pathB, 0, sharing, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION infoA;
    BY_HANDLE_FILE_INFORMATION infoB;
    bool same = fileA != INVALID_HANDLE_VALUE && fileB != INVALID_HANDLE_VALUE &&
                GetFileInformationByHandle(fileA, &infoA) && GetFileInformationByHandle(fileB, &infoB) &&
                infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber &&
                infoA.nFileIndexHigh == infoB.nFileIndexHigh && infoA.nFileIndexLow == infoB.nFileIndexLow;
    if (fileA != INVALID_HANDLE_VALUE) CloseHandle(fileA);
    if (fileB != INVALID_HANDLE_VALUE) CloseHandle(fileB);
    return same;
}

}  // namespace platform::host
