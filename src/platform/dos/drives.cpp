// MS-DOS only: names, the whole expansion of a full name (which
// system_names.cpp makes the program's full-path expansion) and the directory
// search. Drive letters, backslashes and the current directory of each drive
// are the system's own (functions 19h and 47h), so names pass through
// untranslated; only the case of a to z and the "." and ".." steps are the
// program's to settle.
#include "base/path_steps.h"
#include "platform/dos/dos.h"
#include "platform/host.h"
#include "platform/platform.h"

#include <cstring>

namespace platform {

namespace {

// A full path under construction: a drive's current directory (at most 64
// characters as DOS gives it) and a name of the program.
constexpr int workCapacity = 64 + 256 + 8;
char expansion[workCapacity];
char currentDirectory[64];

// The disk transfer area that the directory search fills in.
char searchResult[43];

char currentDrive() {
    dos::callDos(0x1900);
    return static_cast<char>('A' + (dos::answer.ax & 0xFF));
}

// The current directory of the drive below its root ("DIR\SUB", no leading
// backslash; empty at the root, and for a drive DOS does not know).
const char* currentDirectoryOf(char letter, int& length) {
    length = 0;
    // The buffer goes in SI, which only the call of all six registers sets.
    dos::Registers r{0x4700, 0, 0, static_cast<uint16_t>(letter - 'A' + 1), dos::offsetOf(currentDirectory), 0};
    if (letter < 'A' || letter > 'Z' || !dos::callDos(r)) return currentDirectory;
    const void* end = std::memchr(currentDirectory, '\0', sizeof currentDirectory);
    length = end ? static_cast<int>(static_cast<const char*>(end) - currentDirectory) : 0;
    return currentDirectory;
}

// The search would take these for wildcards and find a name that no file has;
// they are never part of a file's name on DOS.
bool holdsWildcard(const char* name) {
    for (; *name; ++name)
        if (*name == '*' || *name == '?') return true;
    return false;
}

// The whole expansion of the name, in `expansion`: its length, or -1. Kept
// out of line, with wholeExpansion in line where it is called (full-path
// expansion, fullDosName): one copy of it, and the fewest bytes of the segment.
[[gnu::noinline]] int expandWhole(const char* name, int length) {
    if (length < 0) length = 0;
    if (length > 255) length = 255;
    if (std::memchr(name, '\0', static_cast<size_t>(length))) return -1;

    int p = 0;
    char letter;
    if (length >= 2 && name[1] == ':') {
        letter = upcaseChar(name[0]);
        p = 2;
    } else {
        letter = currentDrive();
    }

    int dirLength;
    const char* dir = currentDirectoryOf(letter, dirLength);
    return joinFullPath(letter, dir, dirLength, name + p, length - p, true, expansion, workCapacity);
}

}  // namespace

// IOCTL 4409h asks about the drive without touching its disk: a drive DOS
// does not know is error 0Fh; any other answer is a drive that exists.
bool driveExists(char letter) {
    letter = upcaseChar(letter);
    if (letter < 'A' || letter > 'Z') return false;
    constexpr uint16_t invalidDrive = 0x0F;
    return dos::callDos(0x4409, 0, 0, static_cast<uint16_t>(letter - 'A' + 1)) || dos::answer.ax != invalidDrive;
}

// Find first (4Eh) admits plain files always, and a hidden, system or
// directory entry only when the mask names each of those attributes it has:
// the rule the program's masks are made for.
bool entryExists(const FileName& dosName, int attributeMask) {
    char name[host::nameCapacity];
    if (!host::terminatedName(dosName, name) || name[0] == '\0' || holdsWildcard(name)) return false;
    if (namesDriveRoot(name)) return driveExists(name[0]) && (attributeMask & attrDirectory);
    dos::callDos(0x1A00, searchResult);
    return dos::callDos(0x4E00, name, static_cast<uint16_t>(attributeMask));
}

}  // namespace platform

namespace platform::dos {

uint32_t foundSize() {
    uint32_t size;
    std::memcpy(&size, searchResult + 0x1A, sizeof size);
    return size;
}

}  // namespace platform::dos

namespace platform::host {

[[gnu::always_inline]] const char* wholeExpansion(const char* name, int length, int& n) {
    n = expandWhole(name, length);
    return n < 0 ? nullptr : expansion;
}

// DOS's own resolution sees through SUBST and JOIN.
bool sameHostFile(const FileName& a, const FileName& b) {
    char trueA[dos::trueNameCapacity];
    char trueB[dos::trueNameCapacity];
    return dos::trueName(a, trueA) && dos::trueName(b, trueB) && std::strcmp(trueA, trueB) == 0;
}

}  // namespace platform::host

namespace platform::dos {

bool trueName(const FileName& name, char (&out)[trueNameCapacity]) {
    char given[host::nameCapacity];
    if (!host::terminatedName(name, given) || given[0] == '\0') return false;
    Registers r{0x6000, 0, 0, 0, offsetOf(given), offsetOf(out)};
    return callDos(r);
}

}  // namespace platform::dos
