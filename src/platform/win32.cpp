// Windows only: start-up, program parameters, environment, names and the
// directory search, and the end of the process. Drive letters, backslashes and
// COMSPEC are the system's own here, so names pass through untranslated. The
// other Win32 services live in the win32_*.cpp files beside this one.
#include "platform/host_files.h"
#include "platform/dos_path.h"
#include "platform/host_parameters.h"
#include "platform/platform.h"
#include "platform/win32_host.h"

#include <windows.h>

#include <cstring>

namespace platform {

namespace {

WarningSink warningSink = nullptr;

// The command line as Windows gives it, with the program's name in front.
const char* commandLine = "";

// A full path under construction: the current directory as the system gives
// it (up to the longest path it knows) plus a name of the program.
constexpr int workCapacity = 32768 + 1024;
char currentDirectory[32768];
char expansion[workCapacity];

// The value of a variable may be as long as the system allows, and only then
// is it cut to a text.
char variableValue[32767];


// The tail begins after the program's name: a quoted name runs to its closing
// quote, any other to the first blank or control character.
const char* commandTail() {
    const char* p = commandLine;
    if (*p == '"') {
        ++p;
        while (*p && *p != '"') ++p;
        if (*p) ++p;
        return p;
    }
    while (*p && !words::separates(*p)) ++p;
    return p;
}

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
// case of a to z is ours to change.
void expandOnHost(const char* name, int length, FileName& out) {
    out.clear();
    char given[1025];
    std::memcpy(given, name, static_cast<size_t>(length));
    given[length] = '\0';
    DWORD n = GetFullPathNameA(given, sizeof expansion, expansion, nullptr);
    if (n == 0 || n >= sizeof expansion) return;
    out.assign(expansion, static_cast<int>(n));
    upcaseInPlace(out);
}

// Whether the name is the root of a drive, which has no directory entry of
// its own for the search to find.
bool namesDriveRoot(const char* name) {
    return name[0] != '\0' && name[1] == ':' && dos::isSeparator(name[2]) && name[3] == '\0';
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

}  // namespace

void initialize(int, char**) {
    const char* line = GetCommandLineA();
    commandLine = line ? line : "";
    host::clearIoFailure();
}

// The platform has no warnings of its own here; the sink is kept for symmetry
// with the hosts that do.
void setWarningSink(WarningSink sink) { warningSink = sink; }

void ownExecutableName(FileName& out) {
    out.clear();
    char name[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(nullptr, name, sizeof name);
    if (n == 0 || n >= sizeof name) return;
    out.assign(name, static_cast<int>(n));
}

// Every Windows the program runs on has the services of DOS 3 and later.
int majorVersion() { return 3; }

void exitProcess(int code) { ExitProcess(static_cast<UINT>(code)); }

void readEnvironment(const char* name, LongText& value) {
    value.clear();
    DWORD n = GetEnvironmentVariableA(name, variableValue, sizeof variableValue);
    if (n == 0 || n >= sizeof variableValue) return;
    value.assign(variableValue, static_cast<int>(n));
}

void expandFullPath(const char* name, int length, FileName& out) {
    out.clear();
    if (length < 0) length = 0;
    if (length > 1024) length = 1024;
    if (std::memchr(name, '\0', static_cast<size_t>(length))) return;
    if (length >= 2 && dos::isSeparator(name[0]) && dos::isSeparator(name[1])) return expandOnHost(name, length, out);

    int p = 0;
    char letter;
    if (length >= 2 && name[1] == ':') {
        letter = upcaseChar(name[0]);
        p = 2;
    } else {
        DWORD n = GetCurrentDirectoryA(sizeof currentDirectory, currentDirectory);
        if (n < 2 || n >= sizeof currentDirectory || currentDirectory[1] != ':')
            return expandOnHost(name, length, out);
        letter = upcaseChar(currentDirectory[0]);
    }

    int n = 0;
    expansion[n++] = letter;
    expansion[n++] = ':';
    bool rooted = p < length && dos::isSeparator(name[p]);
    if (!rooted) {
        int dirLength;
        const char* dir = currentDirectoryOf(letter, dirLength);
        if (!dos::appendComponents(dir, dirLength, true, expansion, n, workCapacity)) return;
    }
    if (!dos::appendComponents(name + p, length - p, true, expansion, n, workCapacity)) return;
    bool endsWithSeparator = length > p && dos::isSeparator(name[length - 1]);
    if (n == 2 || (endsWithSeparator && expansion[n - 1] != '\\')) expansion[n++] = '\\';
    out.assign(expansion, n);
}

bool driveExists(char letter) {
    letter = upcaseChar(letter);
    if (letter < 'A' || letter > 'Z') return false;
    char root[] = {letter, ':', '\\', '\0'};
    return GetDriveTypeA(root) != DRIVE_NO_ROOT_DIR;
}

bool entryExists(const FileName& dosName, int attributeMask) {
    char name[win32::nameCapacity];
    if (!win32::terminatedName(dosName, name) || name[0] == '\0' || holdsWildcard(name)) return false;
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

namespace platform::win32 {

bool terminatedName(const FileName& name, char (&out)[nameCapacity]) {
    if (std::memchr(name.data(), '\0', static_cast<size_t>(name.size()))) return false;
    std::memcpy(out, name.data(), static_cast<size_t>(name.size()));
    out[name.size()] = '\0';
    return true;
}

}  // namespace platform::win32

namespace platform::host {

// Finds word number index (1-based) of the command tail; there is no quoting.
bool findWord(int index, const char*& start, int& length) {
    int seen = 0;
    return words::findIn(commandTail(), index, seen, start, length);
}

}  // namespace platform::host
