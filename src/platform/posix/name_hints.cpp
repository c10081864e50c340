// POSIX only: what the user is told about a name that leads to no file. Names
// are DOS names over the drives of ZAV_DRIVES, so a host path typed as the
// user knows it ("/home/ann/x.dat", "../other/x.dat") may stand for a DOS
// name on another drive, or for none; these texts say so, with the mapping
// that would make it nameable.
#include "base/path_steps.h"
#include "base/shortened.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "platform/posix/posix.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

namespace platform::posix {

namespace {

bool findDrive(char letter, const char*& directory, int& length) {
    char named;
    for (int i = 0; namedDrive(i, named, directory, length); ++i)
        if (named == letter) return true;
    return false;
}

char freeLetter() {
    const char* directory;
    int length;
    for (const char* p = "CDEFGHIJKLMNOPQRSTUVWXYZAB"; *p; ++p)
        if (!findDrive(*p, directory, length)) return *p;
    return '\0';
}

// Inside double quotes the shell still reads these.
void appendDoubleQuoted(LongText& text, const char* s, int length) {
    for (int i = 0; i < length; ++i) {
        if (s[i] == '"' || s[i] == '\\' || s[i] == '$' || s[i] == '`') text.append('\\');
        text.append(s[i]);
    }
}

void appendDirectory(LongText& text, const char* directory, int length) {
    if (length == 0) text.append('/');
    else appendDoubleQuoted(text, directory, length);
}

// The name read as a host path: from the host root when it begins with "/",
// otherwise from the host directory its drive (and, on the current drive, the
// current directory) stands for, its ".." steps going on above the drive's
// root as the host's own would.
struct HostReading {
    char path[hostPathCapacity];   // "/"-separated, no "/" at the end ("/" for the root)
    int length;
    bool typedAsHostPath;          // it begins with "/"
    bool climbed;                  // a ".." went above the root of its drive
    char drive;                    // the drive of its DOS reading
};

bool readAsHostPath(const char* name, int length, HostReading& r) {
    char current;
    const char* currentDirectory;
    int currentLength;
    if (!currentPlace(current, currentDirectory, currentLength)) return false;
    int p = 0;
    r.drive = current;
    r.typedAsHostPath = length > 0 && name[0] == '/';
    r.climbed = false;
    if (length >= 2 && name[1] == ':') {
        r.drive = upcaseChar(name[0]);
        p = 2;
    }
    const char* driveDirectory;
    int driveLength;
    if (!findDrive(r.drive, driveDirectory, driveLength)) return false;

    const char* base = driveDirectory;
    int n = driveLength;
    int rootLength = driveLength;
    bool rooted = p < length && isPathSeparator(name[p]);
    if (r.typedAsHostPath) {
        n = 0;
        rootLength = 0;
    } else if (!rooted && r.drive == current) {
        base = currentDirectory;
        n = currentLength;
    }
    std::memcpy(r.path, base, static_cast<size_t>(n));
    while (p < length) {
        while (p < length && isPathSeparator(name[p])) ++p;
        int start = p;
        while (p < length && !isPathSeparator(name[p])) ++p;
        int count = p - start;
        if (count == 0 || (count == 1 && name[start] == '.')) continue;
        if (count == 2 && name[start] == '.' && name[start + 1] == '.') {
            if (n <= rootLength && !r.typedAsHostPath) r.climbed = true;
            while (n > 0 && r.path[n - 1] != '/') --n;
            if (n > 0) --n;
            continue;
        }
        if (n + 1 + count >= hostPathCapacity) return false;
        r.path[n++] = '/';
        std::memcpy(r.path + n, name + start, static_cast<size_t>(count));
        n += count;
    }
    if (n == 0) r.path[n++] = '/';
    r.path[n] = '\0';
    r.length = n;
    return true;
}

// The host path's directory: its length, 0 for one in the host root.
int directoryLength(const HostReading& r) {
    const char* slash = std::strrchr(r.path, '/');
    return slash ? static_cast<int>(slash - r.path) : 0;
}

// The host path's directory as a path of its own, "/" for the host root.
const char* directoryOf(const HostReading& r, char (&directory)[hostPathCapacity]) {
    int length = directoryLength(r);
    if (length == 0) return "/";
    std::memcpy(directory, r.path, static_cast<size_t>(length));
    directory[length] = '\0';
    return directory;
}

bool directoryExists(const HostReading& r) {
    char directory[hostPathCapacity];
    struct stat info;
    return stat(directoryOf(r, directory), &info) == 0 && S_ISDIR(info.st_mode);
}

// Its DOS name on the drive that holds it, at any length; a file not there
// yet is named after the directory that is.
bool dosNameOfReading(const HostReading& r, char* out, int capacity) {
    if (dosNameOf(r.path, out, capacity)) return true;
    char directory[hostPathCapacity];
    if (!dosNameOf(directoryOf(r, directory), out, capacity)) return false;
    int n = static_cast<int>(std::strlen(out));
    if (out[n - 1] != '\\') out[n++] = '\\';
    for (const char* c = r.path + directoryLength(r) + 1; *c; ++c) {
        if (n + 1 >= capacity) return false;
        out[n++] = upcaseChar(*c);
    }
    out[n] = '\0';
    return true;
}

// Where a drive would make the host path nameable: the host root when its
// name fits below it (it keeps every other host path nameable too), else its
// own directory.
void appendAdviceFor(LongText& advice, const HostReading& r) {
    if (r.length + 2 <= FileName::capacity) appendMappingAdvice(advice, "", 0);
    else appendMappingAdvice(advice, r.path, directoryLength(r));
}

// A name that matches several entries differing only in case, none of them
// spelled as the name is, stands for none of them: which, and where.
bool describeSeveralEntries(const char* name, int length, const char* what, LongText& message) {
    SeveralEntries several;
    if (!severalEntriesOf(name, length, several)) return false;
    char more[40];
    std::snprintf(more, sizeof more, " and %d more", several.count - several.shown);
    MessagePiece pieces[16];
    int count = 0;
    pieces[count++] = {name, length, true};
    pieces[count++] = fixedPiece(what);
    pieces[count++] = fixedPiece(": it matches ");
    for (int k = 0; k < several.shown; ++k) {
        if (k > 0) pieces[count++] = fixedPiece(k + 1 < several.shown || several.count > several.shown ? ", " : " and ");
        pieces[count++] = fixedPiece(several.names[k]);
    }
    if (several.count > several.shown) pieces[count++] = fixedPiece(more);
    pieces[count++] = fixedPiece(" in \"");
    pieces[count++] = pathPiece(several.directory);
    pieces[count++] = fixedPiece(several.count > 2 ? "\", and none is spelled so" : "\", and neither is spelled so");
    pieces[count++] = fixedPiece("; name the one meant as it is spelled");
    message.clear();
    appendPieces(message, pieces, count);
    return true;
}

}  // namespace

void appendShellWord(LongText& text, const char* word, int length) {
    bool plain = length > 0;
    for (int i = 0; i < length && plain; ++i) {
        char c = word[i];
        plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                std::strchr("/._-+=@%:,", c) != nullptr;
    }
    if (plain) {
        text.append(word, length);
        return;
    }
    text.append('\'');
    for (int i = 0; i < length; ++i) {
        if (word[i] == '\'') text.append("'\\''");
        else text.append(word[i]);
    }
    text.append('\'');
}

void appendMappingAdvice(LongText& text, const char* directory, int length) {
    text.append("ZAV_DRIVES=\"");
    char letter;
    const char* named;
    int namedLength;
    int i = 0;
    for (; namedDrive(i, letter, named, namedLength); ++i) {
        if (i > 0) text.append(';');
        text.append(letter);
        text.append('=');
        appendDirectory(text, named, namedLength);
    }
    letter = freeLetter();
    if (letter) {
        if (i > 0) text.append(';');
        text.append(letter);
        text.append('=');
        appendDirectory(text, directory, length);
    }
    text.append('"');
}

}  // namespace platform::posix

namespace platform {

bool explainUnreachableName(const char* name, int length, const char* what, LongText& message) {
    if (length <= 0 || std::memchr(name, '\0', static_cast<size_t>(length))) return false;
    if (posix::describeSeveralEntries(name, length, what, message)) return true;
    posix::HostReading reading;
    if (!posix::readAsHostPath(name, length, reading)) return false;
    // Any other name stands for the host path it reads as.
    if (!reading.typedAsHostPath && !reading.climbed) return false;

    char dosReading[host::fullNameCapacity];
    if (host::fullDosName(name, length, dosReading, sizeof dosReading) < 0) return false;
    char hostDos[posix::hostPathCapacity];
    bool onDrive = posix::dosNameOfReading(reading, hostDos, sizeof hostDos);
    if (onDrive && std::strcmp(hostDos, dosReading) == 0) return false;
    bool nameFits = onDrive && static_cast<int>(std::strlen(hostDos)) <= FileName::capacity;
    // A host path whose directory is not there either was not plainly meant.
    if (nameFits && !posix::directoryExists(reading)) return false;

    char driveWords[] = "\"..\" goes above the root of X:";
    driveWords[sizeof driveWords - 3] = reading.drive;
    LongText advice;
    // Nine at most: a host path on another drive, with both its names.
    MessagePiece pieces[10];
    int count = 0;
    pieces[count++] = {name, length, true};
    pieces[count++] = fixedPiece(what);
    pieces[count++] = fixedPiece(": ");
    if (reading.climbed) pieces[count++] = fixedPiece(driveWords);
    if (nameFits) {
        if (reading.climbed) {
            pieces[count++] = fixedPiece("; ");
        } else {
            pieces[count++] = fixedPiece("it names ");
            pieces[count++] = pathPiece(dosReading);
            pieces[count++] = fixedPiece("; the host path ");
        }
        pieces[count++] = pathPiece(reading.path);
        pieces[count++] = fixedPiece(" is ");
        pieces[count++] = fixedPiece(hostDos);
    } else {
        if (reading.climbed) pieces[count++] = fixedPiece(", and ");
        pieces[count++] = reading.climbed ? pathPiece(reading.path) : fixedPiece("it");
        if (onDrive) {
            pieces[count++] = fixedPiece(" has a DOS name longer than 79 characters; map a drive nearer to it: ");
            posix::appendMappingAdvice(advice, reading.path, posix::directoryLength(reading));
        } else {
            pieces[count++] = fixedPiece(" is on no drive; map one: ");
            posix::appendAdviceFor(advice, reading);
        }
        pieces[count++] = fixedPiece(advice);
    }
    message.clear();
    appendPieces(message, pieces, count);
    return true;
}

}  // namespace platform

namespace platform::host {

bool appendNearerDrive(LongText& text, const char* dosDirectory, int length) {
    char directory[posix::hostPathCapacity];
    struct stat info;
    if (!posix::hostPathOf(dosDirectory, length, directory, sizeof directory) || stat(directory, &info) != 0 ||
        !S_ISDIR(info.st_mode))
        return false;
    text.append("map a drive nearer to it: ");
    posix::appendMappingAdvice(text, directory, static_cast<int>(std::strlen(directory)));
    return true;
}

}  // namespace platform::host
