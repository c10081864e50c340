// Names of files, the same on every host: a DOS name as the NUL-terminated
// string that the hosts taking DOS names as they are hand to their calls, a
// full name copied out of the host's expansion, whether two names reach one
// file, and the Error of a name too long. What
// depends on the host is the host's: full-path expansion, its own identity of
// files and the drive that would bring a name nearer (system_names.cpp where
// drives are the system's own, posix/name_hints.cpp on POSIX).
#include <cstring>

#include "base/shortened.h"
#include "platform/host.h"
#include "platform/platform.h"

namespace platform {

bool namesSameFile(const FileName& a, const FileName& b) {
    FileName fullA;
    FileName fullB;
    expandFullPath(a.data(), a.size(), fullA);
    expandFullPath(b.data(), b.size(), fullB);
    return fullA.equals(fullB) || host::sameHostFile(a, b);
}

namespace {

char fullName[host::fullNameCapacity];
char currentName[host::currentDirectoryNameCapacity];

// A drive on the directory that ends at `end` of the full name gives the file
// the name "X:" and the rest, when that fits; a drive's root is one already.
bool nearerDriveFits(int end, int fullLength) {
    return end > 3 && fullName[end] == '\\' && 2 + fullLength - end <= FileName::capacity;
}

}  // namespace

void describeLongName(const char* name, int length, LongText& message) {
    message.assign("Name longer than 79 characters: ");
    int n = host::fullDosName(name, length, fullName, sizeof fullName);
    if (n < 0) {
        appendShortened(message, name, length, 200);
        return;
    }
    // The current directory when the file lies below it (the project one
    // works in), else the file's own directory.
    int end = host::fullDosName(".", 1, currentName, sizeof currentName);
    if (end < 0 || end >= n || std::memcmp(fullName, currentName, static_cast<size_t>(end)) != 0 ||
        !nearerDriveFits(end, n)) {
        end = n;
        while (end > 0 && fullName[end - 1] != '\\') --end;
        --end;
    }
    LongText advice;
    if (nearerDriveFits(end, n) && host::appendNearerDrive(advice, fullName, end)) {
        // The name gives up its middle, so that what to do stays whole.
        int room = LongText::capacity - message.size() - 2 - advice.size();
        appendShortened(message, fullName, n, room < 24 ? 24 : room);
        message.append("; ");
        message.append(advice);
        return;
    }
    appendShortened(message, fullName, n, LongText::capacity - message.size());
}

}  // namespace platform

namespace platform::host {

bool terminatedName(const FileName& name, char (&out)[nameCapacity]) {
    if (std::memchr(name.data(), '\0', static_cast<size_t>(name.size()))) return false;
    std::memcpy(out, name.data(), static_cast<size_t>(name.size()));
    out[name.size()] = '\0';
    return true;
}

int fullDosName(const char* name, int length, char* out, int capacity) {
    int n = 0;
    const char* expansion = wholeExpansion(name, length, n);
    if (!expansion || n + 1 > capacity) return -1;
    std::memcpy(out, expansion, static_cast<size_t>(n));
    out[n] = '\0';
    return n;
}

}  // namespace platform::host
