// POSIX only: DOS drives over host directories. Every DOS name of the program
// becomes a host path here, at the moment a file is touched, and host paths the
// system hands us become DOS names. See posix.h for the shared part.
#include "base/path_steps.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "platform/posix/posix.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::posix {

namespace {

constexpr int driveCount = 26;
// Room for a DOS name under construction: a current directory of host length
// plus a name handed in by the program.
constexpr int dosWorkCapacity = hostPathCapacity + 512;

struct Drive {
    int length;                      // of dir; 0 for the host root
    char dir[hostPathCapacity];      // canonical, without a trailing "/"
};

Drive drives[driveCount];
// Apart from the drives, so that a start looks at no drive it does not map.
bool mapped[driveCount];
char namingOrder[driveCount];        // letters in the order they were named
int namedCount = 0;

char currentDrive = 'C';
// The current directory of the current drive below its root, as DOS components
// joined by "\" (no leading one), upper-cased; empty at the root.
char currentDos[dosWorkCapacity];
int currentDosLength = 0;
// The host directory that currentDos stands for, without a trailing "/".
char currentHost[hostPathCapacity];
int currentHostLength = 0;
// Whether the host's current directory lies on a drive at all.
bool currentOnDrive = false;


bool sameIgnoringCase(const char* a, const char* b, int n) {
    for (int i = 0; i < n; ++i)
        if (upcaseChar(a[i]) != upcaseChar(b[i])) return false;
    return true;
}

Drive* driveOf(char letter) {
    letter = upcaseChar(letter);
    if (letter < 'A' || letter > 'Z') return nullptr;
    Drive& d = drives[letter - 'A'];
    return mapped[letter - 'A'] ? &d : nullptr;
}

void warn(const LongText& text) { reportNotice(false, text); }

// Maps the letter onto an existing directory; false (and nothing mapped) when
// the directory cannot be resolved.
bool mapDrive(char letter, const char* hostDir) {
    const Route* route = routeOfDrive(hostDir);
    if (!route) return false;
    int length = static_cast<int>(std::strlen(route->resolved));
    if (length == 1) length = 0;   // the root
    if (length >= hostPathCapacity) return false;
    Drive& d = drives[letter - 'A'];
    std::memcpy(d.dir, route->resolved, static_cast<size_t>(length));
    d.dir[length] = '\0';
    d.length = length;
    mapped[letter - 'A'] = true;
    namingOrder[namedCount++] = letter;
    return true;
}

void parseMappingEntry(const char* entry, int length) {
    char letter = upcaseChar(entry[0]);
    bool wellFormed = length >= 3 && letter >= 'A' && letter <= 'Z' && entry[1] == '=';
    LongText text;
    if (!wellFormed) {
        text.assign("Drive mapping \"");
        text.append(entry, length);
        text.append("\" in ZAV_DRIVES ignored");
        warn(text);
        return;
    }
    if (mapped[letter - 'A']) {
        text.assign("Drive ");
        text.append(letter);
        text.append(": named twice in ZAV_DRIVES, \"");
        text.append(entry, length);
        text.append("\" ignored");
        warn(text);
        return;
    }
    char dir[hostPathCapacity];
    int dirLength = length - 2;
    if (dirLength >= hostPathCapacity) dirLength = hostPathCapacity - 1;
    std::memcpy(dir, entry + 2, static_cast<size_t>(dirLength));
    dir[dirLength] = '\0';
    if (mapDrive(letter, dir)) return;
    text.assign("Directory \"");
    text.append(dir, dirLength);
    text.append("\" of drive ");
    text.append(letter);
    text.append(": not found, drive ignored");
    struct stat info;
    if (stat(dir, &info) == 0 || errno != ENOENT) {
        warn(text);
        return;
    }
    // A shell leaves "~" alone inside quotes and after "=": making that
    // directory would not make the one meant.
    if (dir[0] == '~') {
        text.append("; write $HOME for ~, which the shell does not replace there");
        warn(text);
        return;
    }
    // The work drive of the built-in names holds the error files, which are
    // nobody else's business.
    text.append(letter == 'E' ? "; make it with: mkdir -p -m 700 " : "; make it with: mkdir -p ");
    appendShellWord(text, dir, dirLength);
    warn(text);
}

void parseMapping(const char* mapping) {
    const char* p = mapping;
    while (*p) {
        const char* end = std::strchr(p, ';');
        int length = end ? static_cast<int>(end - p) : static_cast<int>(std::strlen(p));
        if (length > 0) parseMappingEntry(p, length);
        if (!end) break;
        p = end + 1;
    }
}

void refuseWorkDirectory(const char* path, const char* why) {
    LongText text;
    text.assign("Work directory \"");
    text.append(path);
    text.append("\" ");
    text.append(why);
    text.append(", drive E: not available");
    warn(text);
}

// Drive E is the work drive of the built-in file names. Others must not be able
// to plant or read files there, so only a private directory of our own will do.
void mapWorkDrive() {
    char path[hostPathCapacity];
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info;
    if (runtime && runtime[0] == '/' && stat(runtime, &info) == 0 && S_ISDIR(info.st_mode))
        std::snprintf(path, sizeof path, "%s/zav", runtime);
    else
        std::snprintf(path, sizeof path, "/tmp/zav-%u", static_cast<unsigned>(userId()));

    if (mkdir(path, 0700) != 0 && errno != EEXIST) {
        refuseWorkDirectory(path, "cannot be created");
        return;
    }
    if (lstat(path, &info) != 0) {
        refuseWorkDirectory(path, "cannot be examined");
        return;
    }
    if (S_ISLNK(info.st_mode)) {
        refuseWorkDirectory(path, "is a symbolic link");
        return;
    }
    if (!S_ISDIR(info.st_mode)) {
        refuseWorkDirectory(path, "is not a directory");
        return;
    }
    if (info.st_uid != userId()) {
        refuseWorkDirectory(path, "belongs to another user");
        return;
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        refuseWorkDirectory(path, "is writable by other users");
        return;
    }
    if (!mapDrive('E', path)) refuseWorkDirectory(path, "cannot be resolved");
}

// The drive whose directory holds the host path, the longest such; -1 if none.
int holderOf(const char* path, int length, int& driveLength) {
    int best = -1;
    for (int i = 0; i < namedCount; ++i) {
        const Drive& d = drives[namingOrder[i] - 'A'];
        if (d.length > length || std::memcmp(d.dir, path, static_cast<size_t>(d.length)) != 0) continue;
        if (d.length < length && path[d.length] != '/') continue;
        if (best >= 0 && d.length <= driveLength) continue;
        best = namingOrder[i] - 'A';
        driveLength = d.length;
    }
    return best;
}

// The DOS form of a canonical host path; false when no drive holds it.
bool literalDosName(const char* path, int length, char* out, int capacity) {
    int driveLength = 0;
    int drive = holderOf(path, length, driveLength);
    if (drive < 0) return false;
    int n = 0;
    if (capacity < 4) return false;
    out[n++] = static_cast<char>('A' + drive);
    out[n++] = ':';
    out[n++] = '\\';
    for (int i = driveLength + 1; i < length; ++i) {
        if (n + 1 >= capacity) return false;
        out[n++] = path[i] == '/' ? '\\' : upcaseChar(path[i]);
    }
    out[n] = '\0';
    return true;
}

void setCurrentDirectory() {
    currentOnDrive = false;
    currentDosLength = 0;
    currentHostLength = 0;
    currentHost[0] = '\0';
    currentDos[0] = '\0';
    currentDrive = namedCount > 0 ? namingOrder[0] : 'C';
    if (namedCount > 0) {
        const Drive& first = drives[currentDrive - 'A'];
        std::memcpy(currentHost, first.dir, static_cast<size_t>(first.length) + 1);
        currentHostLength = first.length;
    }

    char cwd[hostPathCapacity];
    LongText text;
    if (!getcwd(cwd, sizeof cwd)) {
        text.assign("The current directory cannot be found");
        reportNotice(true, text);
        return;
    }
    int length = static_cast<int>(std::strlen(cwd));
    while (length > 0 && cwd[length - 1] == '/') --length;
    cwd[length] = '\0';
    char dos[dosWorkCapacity];
    if (!literalDosName(cwd, length, dos, sizeof dos)) {
        // Standing in another drive's root instead would have names the user
        // gave relative to here land somewhere else.
        text.assign("Current directory \"");
        text.append(cwd);
        text.append("\" is on no drive; map one: ");
        // The host root keeps every other host path nameable as well, when
        // this one's name fits below it.
        if (length + 2 <= FileName::capacity) appendMappingAdvice(text, "", 0);
        else appendMappingAdvice(text, cwd, length);
        reportNotice(true, text);
        return;
    }
    currentOnDrive = true;
    currentDrive = dos[0];
    currentDosLength = static_cast<int>(std::strlen(dos + 3));
    std::memcpy(currentDos, dos + 3, static_cast<size_t>(currentDosLength) + 1);
    std::memcpy(currentHost, cwd, static_cast<size_t>(length) + 1);
    currentHostLength = length;
}

// Full-path expansion into a work buffer, NUL-terminated; false when it does
// not fit. With upcase false the name keeps its spelling (the current
// directory, taken from the host, is upper-cased either way).
bool expandDos(const char* name, int length, bool upcase, char* out, int capacity, int& n) {
    int p = 0;
    char letter = currentDrive;
    if (length >= 2 && name[1] == ':') {
        letter = upcaseChar(name[0]);
        p = 2;
    }
    // Another drive than the current one stands at its root.
    int dirLength = letter == currentDrive ? currentDosLength : 0;
    n = joinFullPath(letter, currentDos, dirLength, name + p, length - p, upcase, out, capacity - 1);
    if (n < 0) return false;
    out[n] = '\0';
    return true;
}

// ---- What a run learns of host names ------------------------------------------
//
// Of several entries that differ only in case, a DOS name stands for the one
// spelled as the name is. The names inside the program are upper-cased by
// full-path expansion, though, and those the host gives as DOS names (TMP,
// PATH, the program's own) are upper-cased DOS names too. So what the expansion
// upper-cases keeps the spelling it was typed in, and what the host gives keeps
// the host's, each under the upper-cased name; a lookup goes by that spelling.
// Which entry a name stands for is decided the first time it is looked up in a
// run, and kept with the directories on its way, so that each is looked up
// once a run; a directory's entries are listed at most once between two
// changes of them that the run (or a program it starts) may make.

// A name, or the start of names, as the program holds it, and its spelling,
// which differs from it only in case: as typed (still to be looked up), or the
// host's own (after the drive letter and colon, the path below the drive's
// directory, with "/").
struct Spelling {
    int length;                           // of both; 0 for none
    char held[FileName::capacity + 1];
    char spelled[FileName::capacity + 1];
};
// A table that keeps the latest N, the oldest giving way; only the entries in
// use are ever touched, so that a run that keeps few pays for few.
template <int N>
struct Spellings {
    Spelling items[N];
    int used;
    int next;
};
// As typed; as the host gave them; as this run found them.
Spellings<32> typedNames;
Spellings<64> givenNames;
Spellings<64> foundNames;

template <int N>
void keepSpelling(Spellings<N>& table, const char* held, const char* spelled, int length) {
    if (length < 3 || length > FileName::capacity) return;
    Spelling* s = nullptr;
    for (int i = 0; i < table.used; ++i) {
        Spelling& kept = table.items[i];
        if (kept.length == length && std::memcmp(kept.held, held, static_cast<size_t>(length)) == 0) s = &kept;
    }
    if (!s) {
        s = &table.items[table.next];
        table.next = (table.next + 1) % N;
        if (table.used < N) ++table.used;
    }
    s->length = length;
    std::memcpy(s->held, held, static_cast<size_t>(length));
    std::memcpy(s->spelled, spelled, static_cast<size_t>(length));
}

// Keeps the host's spelling of the name's start, which its host path ends with.
void keepHostSpelling(Spellings<64>& table, const char* dos, int length, const char* host, int hostLength) {
    if (length > FileName::capacity || hostLength < length - 2) return;
    char spelled[FileName::capacity + 1];
    spelled[0] = dos[0];
    spelled[1] = ':';
    std::memcpy(spelled + 2, host + hostLength - (length - 2), static_cast<size_t>(length) - 2);
    keepSpelling(table, dos, spelled, length);
}

bool endsComponent(const char* name, int length, int at) { return at == length || name[at] == '\\'; }

// How much of the name the kept one tells the spelling of: the longest start
// of whole components that the two share (beyond the drive), or, for a name
// typed without an extension, all of it where the name goes on with the one
// a guess added.
int sharedStart(const Spelling& s, const char* dos, int n, bool typed) {
    int limit = s.length < n ? s.length : n;
    int shared = 0;
    for (int i = 0; i < limit && s.held[i] == dos[i]; ++i)
        if (i + 1 > 3 && endsComponent(s.held, s.length, i + 1) && endsComponent(dos, n, i + 1)) shared = i + 1;
    if (!typed || shared == s.length || s.length >= n || dos[s.length] != '.' ||
        std::memcmp(s.held, dos, static_cast<size_t>(s.length)) != 0)
        return shared;
    for (int i = s.length - 1; i >= 0 && s.held[i] != '\\'; --i)
        if (s.held[i] == '.') return shared;
    return s.length;
}

// The kept spelling that tells the most of the name, and how much (0: none);
// no shorter than what `best` told already.
struct Told {
    const Spelling* spelling;
    int length;
};
template <int N>
Told longestSpelling(const Spellings<N>& table, const char* dos, int n, bool typed, Told best = {nullptr, 0}) {
    for (int i = 0; i < table.used; ++i) {
        int length = sharedStart(table.items[i], dos, n, typed);
        if (length > best.length) best = {&table.items[i], length};
    }
    return best;
}

template <int N>
void forgetSpellings(Spellings<N>& table) {
    table.used = 0;
    table.next = 0;
}

// The names of a directory's entries, each NUL-terminated, as listed once.
struct Listing {
    char directory[hostPathCapacity];
    int size;
    char names[16384];
};
constexpr int listingCount = 2;
Listing listings[listingCount];
int listingsUsed = 0;
int nextListing = 0;

// The directory's entries, listed now unless they were this run; null when
// they cannot be listed or are too many to keep (then each lookup lists them).
const Listing* listingOf(const char* directory) {
    for (int i = 0; i < listingsUsed; ++i)
        if (std::strcmp(listings[i].directory, directory) == 0) return &listings[i];
    if (std::strlen(directory) >= sizeof listings[0].directory) return nullptr;
    DIR* entries = opendir(directory);
    if (!entries) return nullptr;
    Listing& l = listings[nextListing];
    l.directory[0] = '\0';
    l.size = 0;
    bool whole = true;
    while (struct dirent* entry = readdir(entries)) {
        int length = static_cast<int>(std::strlen(entry->d_name)) + 1;
        if (l.size + length > static_cast<int>(sizeof l.names)) {
            whole = false;
            break;
        }
        std::memcpy(l.names + l.size, entry->d_name, static_cast<size_t>(length));
        l.size += length;
    }
    closedir(entries);
    if (!whole) return nullptr;
    std::strcpy(l.directory, directory);
    nextListing = (nextListing + 1) % listingCount;
    if (listingsUsed < listingCount) ++listingsUsed;
    return &l;
}


// Which file a host path names (following links), kept as the listings are:
// the work files are compared with each other and with the source in pairs.
struct Identity {
    bool exists;
    dev_t device;
    ino_t inode;
};
struct KnownIdentity {
    Identity identity;
    char path[hostPathCapacity];
};
constexpr int identityCount = 8;
KnownIdentity identities[identityCount];
int identitiesUsed = 0;
int nextIdentity = 0;

Identity identityOf(const char* path) {
    for (int k = 0; k < identitiesUsed; ++k)
        if (std::strcmp(identities[k].path, path) == 0) return identities[k].identity;
    struct stat info;
    Identity found{stat(path, &info) == 0, 0, 0};
    if (found.exists) {
        found.device = info.st_dev;
        found.inode = info.st_ino;
    }
    if (std::strlen(path) >= sizeof identities[0].path) return found;
    KnownIdentity& kept = identities[nextIdentity];
    nextIdentity = (nextIdentity + 1) % identityCount;
    if (identitiesUsed < identityCount) ++identitiesUsed;
    kept.identity = found;
    std::strcpy(kept.path, path);
    return found;
}

enum class Lookup { Found, Missing, Several };

// The entries that differ from a DOS component only in case, the first few
// in byte order.
struct Matches {
    const char* component;
    int length;
    int count;
    int shown;
    char names[4][256];
};

void consider(Matches& m, const char* name) {
    if (static_cast<int>(std::strlen(name)) != m.length || !sameIgnoringCase(name, m.component, m.length)) return;
    ++m.count;
    constexpr int room = sizeof m.names / sizeof m.names[0];
    int at = m.shown;
    while (at > 0 && std::strcmp(m.names[at - 1], name) > 0) --at;
    if (at >= room) return;
    int last = m.shown < room ? m.shown : room - 1;
    for (int k = last; k > at; --k) std::strcpy(m.names[k], m.names[k - 1]);
    std::strcpy(m.names[at], name);
    if (m.shown < room) ++m.shown;
}

// Finds the entry of the host directory that the DOS component names: exactly
// that name, else the one entry that differs from it only in the case of a to
// z; several such, and none spelled so, name none of them. The name found is
// written to match (NUL-terminated); several go to `several` when given.
Lookup findEntry(const char* dir, int dirLength, const char* component, int length, char* match,
                 SeveralEntries* several) {
    char candidate[hostPathCapacity];
    if (dirLength + 1 + length >= hostPathCapacity) return Lookup::Missing;
    std::memcpy(candidate, dir, static_cast<size_t>(dirLength));
    candidate[dirLength] = '/';
    std::memcpy(candidate + dirLength + 1, component, static_cast<size_t>(length));
    candidate[dirLength + 1 + length] = '\0';
    struct stat info;
    if (lstat(candidate, &info) == 0) {
        std::memcpy(match, component, static_cast<size_t>(length));
        match[length] = '\0';
        return Lookup::Found;
    }

    candidate[dirLength] = '\0';
    const char* directory = dirLength == 0 ? "/" : candidate;
    Matches m{component, length, 0, 0, {}};
    if (const Listing* listing = listingOf(directory)) {
        for (int at = 0; at < listing->size; at += static_cast<int>(std::strlen(listing->names + at)) + 1)
            consider(m, listing->names + at);
    } else {
        DIR* entries = opendir(directory);
        if (!entries) return Lookup::Missing;
        while (struct dirent* entry = readdir(entries)) consider(m, entry->d_name);
        closedir(entries);
    }
    if (m.count == 1) {
        std::strcpy(match, m.names[0]);
        return Lookup::Found;
    }
    if (m.count == 0) return Lookup::Missing;
    if (several) {
        std::strcpy(several->directory, directory);
        several->count = m.count;
        several->shown = m.shown;
        for (int k = 0; k < m.shown; ++k) std::strcpy(several->names[k], m.names[k]);
    }
    return Lookup::Several;
}

bool endsWithExe(const char* component, int length) {
    return length > 4 && sameIgnoringCase(component + length - 4, ".EXE", 4);
}

// Whether the expanded DOS name lies in the current directory of the current
// drive; the host spelling of that directory is known, no lookup needed.
bool inCurrentDirectory(const char* dos, int n) {
    if (dos[0] != currentDrive || currentDosLength == 0) return false;
    if (n < 3 + currentDosLength || !sameIgnoringCase(dos + 3, currentDos, currentDosLength)) return false;
    return n == 3 + currentDosLength || dos[3 + currentDosLength] == '\\';
}

// The host path of a DOS name, hostPathOf's; several entries for one of its
// components, none spelled so, give none (and go to `several` when given).
bool lookUp(const char* dosName, int length, char* hostPath, int capacity, SeveralEntries* several) {
    if (length < 0 || std::memchr(dosName, '\0', static_cast<size_t>(length))) return false;
    char dos[dosWorkCapacity];
    int n = 0;
    if (!expandDos(dosName, length, false, dos, sizeof dos, n)) return false;
    const Drive* drive = driveOf(dos[0]);
    if (!drive) return false;
    Told typed = longestSpelling(typedNames, dos, n, true);
    if (typed.spelling) std::memcpy(dos, typed.spelling->spelled, static_cast<size_t>(typed.length));

    // From the longest start whose host spelling is known.
    char host[hostPathCapacity];
    int h = drive->length;
    int i = 2;
    std::memcpy(host, drive->dir, static_cast<size_t>(drive->length));
    if (inCurrentDirectory(dos, n)) {
        std::memcpy(host, currentHost, static_cast<size_t>(currentHostLength));
        h = currentHostLength;
        i = 3 + currentDosLength;
    }
    Told known = longestSpelling(foundNames, dos, n, false, longestSpelling(givenNames, dos, n, false));
    if (known.length > i && drive->length + known.length - 2 < hostPathCapacity) {
        std::memcpy(host + drive->length, known.spelling->spelled + 2, static_cast<size_t>(known.length) - 2);
        h = drive->length + known.length - 2;
        i = known.length;
    }
    host[h] = '\0';

    bool parentExists = true;
    while (i < n) {
        ++i;  // the backslash
        int start = i;
        while (i < n && dos[i] != '\\') ++i;
        int count = i - start;
        if (h + 1 + count >= hostPathCapacity) return false;
        if (count == 0) {
            host[h++] = '/';
            host[h] = '\0';
            continue;
        }
        char match[hostPathCapacity];
        bool lookedUp = parentExists;
        Lookup found = parentExists ? findEntry(host, h, dos + start, count, match, several) : Lookup::Missing;
        if (found == Lookup::Missing && parentExists && i == n && endsWithExe(dos + start, count))
            found = findEntry(host, h, dos + start, count - 4, match, several);
        if (found == Lookup::Several) return false;
        host[h++] = '/';
        if (found == Lookup::Found) {
            int matchLength = static_cast<int>(std::strlen(match));
            std::memcpy(host + h, match, static_cast<size_t>(matchLength));
            h += matchLength;
        } else {
            std::memcpy(host + h, dos + start, static_cast<size_t>(count));
            h += count;
            parentExists = false;
        }
        host[h] = '\0';
        // Decided once a run: a directory on the way, and the name itself
        // (unless it was found without the .EXE it was given).
        bool decided = i < n ? found == Lookup::Found : lookedUp && h - drive->length == n - 2;
        if (decided) keepHostSpelling(foundNames, dos, i, host, h);
    }
    if (h == 0) host[h++] = '/';
    if (h + 1 > capacity) return false;
    std::memcpy(hostPath, host, static_cast<size_t>(h));
    hostPath[h] = '\0';
    return true;
}

}  // namespace

void entriesMayHaveChanged() {
    listingsUsed = 0;
    nextListing = 0;
    identitiesUsed = 0;
    nextIdentity = 0;
}

bool namedDrive(int index, char& letter, const char*& directory, int& length) {
    if (index < 0 || index >= namedCount) return false;
    letter = namingOrder[index];
    const Drive& d = drives[letter - 'A'];
    directory = d.dir;
    length = d.length;
    return true;
}

bool currentPlace(char& letter, const char*& directory, int& length) {
    letter = currentDrive;
    directory = currentHost;
    length = currentHostLength;
    return currentOnDrive;
}

void loadDrives() {
    forgetRoutes();
    forgetSpellings(typedNames);
    forgetSpellings(givenNames);
    forgetSpellings(foundNames);
    entriesMayHaveChanged();
    for (bool& m : mapped) m = false;
    namedCount = 0;
    const char* mapping = std::getenv("ZAV_DRIVES");
    if (mapping && *mapping) {
        parseMapping(mapping);
    } else {
        mapDrive('C', "/");
        mapWorkDrive();
    }
    setCurrentDirectory();
}

bool dosNameOf(const char* hostPath, char* out, int capacity) {
    if (!hostPath || hostPath[0] != '/') return false;
    // As written, when it is plain: "//" and trailing "/" are harmless, "." and
    // ".." are left to the host's own resolution below.
    char plain[hostPathCapacity];
    int n = 0;
    bool dotted = false;
    for (const char* p = hostPath; *p; ++p) {
        if (*p == '/' && n > 0 && plain[n - 1] == '/') continue;
        if (*p == '.' && plain[n - 1] == '/' && (p[1] == '/' || p[1] == '\0' || (p[1] == '.' && (p[2] == '/' || p[2] == '\0'))))
            dotted = true;
        if (n + 1 >= hostPathCapacity) return false;
        plain[n++] = *p;
    }
    while (n > 0 && plain[n - 1] == '/') --n;
    plain[n] = '\0';
    bool named = !dotted && literalDosName(plain, n, out, capacity);
    if (!named) {
        char resolved[PATH_MAX > hostPathCapacity ? PATH_MAX : hostPathCapacity];
        if (!realpath(hostPath, resolved) || std::strlen(resolved) >= sizeof plain) return false;
        std::strcpy(plain, resolved);
        n = static_cast<int>(std::strlen(plain));
        while (n > 0 && plain[n - 1] == '/') --n;
        plain[n] = '\0';
        if (!literalDosName(plain, n, out, capacity)) return false;
    }
    // The name stands for the host path it was made of, whatever else
    // differs from it only in case.
    keepHostSpelling(givenNames, out, static_cast<int>(std::strlen(out)), plain, n);
    return true;
}

bool hostPathOf(const char* dosName, int length, char* hostPath, int capacity) {
    return lookUp(dosName, length, hostPath, capacity, nullptr);
}

bool severalEntriesOf(const char* dosName, int length, SeveralEntries& found) {
    char host[hostPathCapacity];
    found.count = 0;
    return !lookUp(dosName, length, host, sizeof host, &found) && found.count > 1;
}

}  // namespace platform::posix

namespace platform {

bool expandFullPath(const char* name, int length, FileName& out) {
    char dos[posix::dosWorkCapacity];
    int n = 0;
    if (length > 1024) length = 1024;
    if (length < 0) length = 0;
    bool expanded = posix::expandDos(name, length, true, dos, sizeof dos, n);
    if (!expanded) n = 0;
    out.assign(dos, n);
    bool fits = expanded && n <= FileName::capacity;
    // The upper-cased name keeps the spelling it was typed in.
    char typed[posix::dosWorkCapacity];
    int typedLength = 0;
    if (fits && posix::expandDos(name, length, false, typed, sizeof typed, typedLength) && typedLength == n &&
        std::memcmp(typed, dos, static_cast<size_t>(n)) != 0)
        posix::keepSpelling(posix::typedNames, dos, typed, n);
    return fits;
}

bool entryExists(const FileName& dosName, int attributeMask) {
    char host[posix::hostPathCapacity];
    if (!posix::hostPathOf(dosName.data(), dosName.size(), host, sizeof host)) return false;
    struct stat info;
    if (stat(host, &info) != 0) return false;
    if (S_ISDIR(info.st_mode)) return (attributeMask & attrDirectory) != 0;
    return true;
}

bool matchesSeveralEntries(const FileName& dosName) {
    posix::SeveralEntries several;
    return posix::severalEntriesOf(dosName.data(), dosName.size(), several);
}

bool driveExists(char letter) { return posix::driveOf(letter) != nullptr; }

}  // namespace platform

namespace platform::host {

const char* wholeExpansion(const char* name, int length, int& n) {
    static char expansion[posix::dosWorkCapacity];
    n = 0;
    if (length < 0 || length > 1024) return nullptr;
    return posix::expandDos(name, length, true, expansion, sizeof expansion, n) ? expansion : nullptr;
}

}  // namespace platform::host

namespace platform::posix {

bool resolvedDirectory(const char* host, char* directory, const char** last) {
    const char* slash = std::strrchr(host, '/');
    if (!slash) return false;
    if (last) *last = slash + 1;
    char parent[hostPathCapacity];
    size_t length = static_cast<size_t>(slash - host);
    std::memcpy(parent, host, length);
    parent[length] = '\0';
    const Route* route = routeTo(length == 0 ? "/" : parent);
    if (!route || std::strlen(route->resolved) >= host::directoryCapacity) return false;
    std::strcpy(directory, route->resolved);
    return true;
}

}  // namespace platform::posix

namespace platform::host {

bool sameHostFile(const FileName& a, const FileName& b) {
    char hostA[posix::hostPathCapacity];
    char hostB[posix::hostPathCapacity];
    if (!posix::hostPathOf(a.data(), a.size(), hostA, sizeof hostA) ||
        !posix::hostPathOf(b.data(), b.size(), hostB, sizeof hostB))
        return false;
    posix::Identity fileA = posix::identityOf(hostA);
    posix::Identity fileB = posix::identityOf(hostB);
    if (fileA.exists && fileB.exists) return fileA.device == fileB.device && fileA.inode == fileB.inode;
    // A name not yet created is the same as another in the same directory
    // when the two differ at most in the case of a to z: once one exists, the
    // other is matched to it.
    char dirA[directoryCapacity];
    char dirB[directoryCapacity];
    const char* lastA;
    const char* lastB;
    if (!posix::resolvedDirectory(hostA, dirA, &lastA) || !posix::resolvedDirectory(hostB, dirB, &lastB)) return false;
    int length = static_cast<int>(std::strlen(lastA));
    return std::strcmp(dirA, dirB) == 0 && length == static_cast<int>(std::strlen(lastB)) &&
           posix::sameIgnoringCase(lastA, lastB, length);
}

}  // namespace platform::host
