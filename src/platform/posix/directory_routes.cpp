// POSIX only: the routes to host directories. A directory is reached name by
// name from the root, each name looked up in the directory reached before it
// (never the whole path again, so that the walk grows with the depth and not
// with its square), every link followed the way the system follows it. On the
// way, the first thing another user could change is noted: a directory that
// user owns or may write, where they could put another entry in place of the
// next, or a link of theirs in a directory that lets them remove it (a sticky
// one they may write, as /tmp), where they could plant another. Each route is
// followed once a run; what it found is kept until the next start.
#include "platform/posix/posix.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform::posix {

namespace {

// A directory is opened only to look up names in it: where the host can,
// without reading it, so that one the user may search but not list still
// leads on.
#if defined(O_PATH)
constexpr int lookupFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#elif defined(O_SEARCH)
constexpr int lookupFlags = O_SEARCH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int lookupFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// The most links followed on one route, as the system allows.
constexpr int mostLinks = 40;

const uid_t user = geteuid();

// Whether another user can change which entries the directory holds: one
// that is not the user's or root's, or that others may write, unless it is
// root's and sticky (as /tmp), where no one else may rename or remove what is
// the user's or root's.
const char* changeableByOthers(const struct stat& info) {
    if (info.st_uid != user && info.st_uid != 0) return " belongs to another user";
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) == 0) return nullptr;
    if (info.st_uid == 0 && (info.st_mode & S_ISVTX) != 0) return nullptr;
    return " is writable by other users";
}

// A route being followed: the directory reached, open, and its resolved path.
struct Walk {
    int fd;
    struct stat info;
    char reached[hostPathCapacity];   // empty for the root
    size_t length;
    Route* route;
};

// Takes the open directory as the one reached; false (and it closed) when it
// is none.
bool enter(Walk& w, int fd) {
    struct stat info;
    if (fd < 0) return false;
    if (fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode)) {
        close(fd);
        return false;
    }
    if (w.fd >= 0) close(w.fd);
    w.fd = fd;
    w.info = info;
    return true;
}

void noteHazard(Walk& w, Hazard hazard, const char* path, size_t length) {
    Route& r = *w.route;
    r.hazard = hazard;
    if (length == 0) {
        path = "/";
        length = 1;
    }
    std::memcpy(r.hazardPath, path, length);
    r.hazardPath[length] = '\0';
}

// Before a name is looked up in the directory reached.
void checkDirectory(Walk& w) {
    if (w.route->hazard != Hazard::None) return;
    const char* why = changeableByOthers(w.info);
    if (!why) return;
    w.route->why = why;
    noteHazard(w, Hazard::Directory, w.reached, w.length);
}

// A link followed from the directory reached: its owner may put another in
// its place when that directory lets them write it, which one that passed
// checkDirectory does only when it is root's and sticky, and then the link's
// own owner may remove it.
void checkLink(Walk& w, const char* name, size_t length, const struct stat& link) {
    if (w.route->hazard != Hazard::None) return;
    if (link.st_uid == user || link.st_uid == 0 || (w.info.st_mode & (S_IWGRP | S_IWOTH)) == 0) return;
    char path[hostPathCapacity];
    if (w.length + 1 + length >= sizeof path) return;
    std::memcpy(path, w.reached, w.length);
    path[w.length] = '/';
    std::memcpy(path + w.length + 1, name, length);
    w.route->linkOwner = link.st_uid;
    noteHazard(w, Hazard::Link, path, w.length + 1 + length);
}

bool startAtRoot(Walk& w) {
    w.length = 0;
    w.reached[0] = '\0';
    return enter(w, open("/", lookupFlags));
}

// Follows the names (a path, "/"-separated) from the directory reached.
bool follow(Walk& w, const char* names) {
    char rest[2 * hostPathCapacity];
    size_t restLength = std::strlen(names);
    if (restLength >= sizeof rest) return false;
    std::memcpy(rest, names, restLength + 1);
    int links = 0;
    size_t at = 0;
    while (true) {
        while (rest[at] == '/') ++at;
        if (rest[at] == '\0') return true;
        size_t start = at;
        while (rest[at] != '\0' && rest[at] != '/') ++at;
        size_t length = at - start;
        char name[256];   // the longest name a host directory holds, and its NUL
        if (length >= sizeof name) return false;
        std::memcpy(name, rest + start, length);
        name[length] = '\0';
        if (length == 1 && name[0] == '.') continue;
        if (length == 2 && name[0] == '.' && name[1] == '.') {
            if (!enter(w, openat(w.fd, "..", lookupFlags))) return false;
            while (w.length > 0 && w.reached[--w.length] != '/') {
            }
            w.reached[w.length] = '\0';
            continue;
        }
        checkDirectory(w);
        int next = openat(w.fd, name, lookupFlags | O_NOFOLLOW);
        if (next >= 0) {
            if (w.length + 1 + length >= sizeof w.reached) {
                close(next);
                return false;
            }
            if (!enter(w, next)) return false;
            w.reached[w.length] = '/';
            std::memcpy(w.reached + w.length + 1, name, length + 1);
            w.length += 1 + length;
            continue;
        }
        // A link (or no directory at all): its target takes its place in what
        // is still to follow.
        struct stat link;
        if ((errno != ENOTDIR && errno != ELOOP) || fstatat(w.fd, name, &link, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(link.st_mode) || ++links > mostLinks)
            return false;
        char target[hostPathCapacity];
        ssize_t targetLength = readlinkat(w.fd, name, target, sizeof target);
        size_t left = std::strlen(rest + at);
        if (targetLength <= 0 || static_cast<size_t>(targetLength) + 1 + left + 1 > sizeof rest) return false;
        checkLink(w, name, length, link);
        std::memmove(rest + targetLength + 1, rest + at, left + 1);
        std::memcpy(rest, target, static_cast<size_t>(targetLength));
        rest[targetLength] = '/';
        at = 0;
        if (target[0] == '/' && !startAtRoot(w)) return false;
    }
}

// The routes followed this run, each under the path it was asked for.
struct KeptRoute {
    char key[hostPathCapacity];
    Route route;
};
constexpr int keptCount = 8;
KeptRoute kept[keptCount];
int keptUsed = 0;   // only these are ever touched
int nextKept = 0;

// The path as a key: without the "/" at its end, "/" for the root.
bool keyOf(const char* path, char (&key)[hostPathCapacity]) {
    size_t length = std::strlen(path);
    while (length > 1 && path[length - 1] == '/') --length;
    if (length >= sizeof key) return false;
    std::memcpy(key, path, length);
    key[length] = '\0';
    return true;
}

KeptRoute* keptUnder(const char* key) {
    for (int i = 0; i < keptUsed; ++i)
        if (std::strcmp(kept[i].key, key) == 0) return &kept[i];
    return nullptr;
}

// The longest route kept to a directory above the key, where its walk can go on.
const KeptRoute* keptAbove(const char* key) {
    const KeptRoute* best = nullptr;
    size_t bestLength = 0;
    for (int i = 0; i < keptUsed; ++i) {
        const KeptRoute& k = kept[i];
        size_t length = std::strlen(k.key);
        if (length <= bestLength || std::strncmp(k.key, key, length) != 0) continue;
        if (key[length] != '/' && !(length == 1 && k.key[0] == '/')) continue;
        best = &k;
        bestLength = length;
    }
    return best;
}

// The next place to keep a route in, the oldest giving way, with the key.
KeptRoute& newKept(const char* key, const Route& route) {
    KeptRoute& k = kept[nextKept];
    nextKept = (nextKept + 1) % keptCount;
    if (keptUsed < keptCount) ++keptUsed;
    std::strcpy(k.key, key);
    k.route = route;
    return k;
}

// Where a route is followed before it is kept.
Route walked;

// Follows the path into the route; from a route kept above it where there is one.
bool walkTo(const char* path, Route& route) {
    route.hazard = Hazard::None;
    route.why = nullptr;
    Walk w{};
    w.fd = -1;
    w.route = &route;
    const char* names = path;
    const KeptRoute* above = path[0] == '/' ? keptAbove(path) : nullptr;
    bool started = false;
    if (above) {
        // What was found on the way there holds for the way through it.
        route.hazard = above->route.hazard;
        route.why = above->route.why;
        route.linkOwner = above->route.linkOwner;
        std::strcpy(route.hazardPath, above->route.hazardPath);
        const char* resolved = above->route.resolved;
        w.length = std::strcmp(resolved, "/") == 0 ? 0 : std::strlen(resolved);
        std::memcpy(w.reached, resolved, w.length);
        w.reached[w.length] = '\0';
        started = enter(w, open(resolved, lookupFlags));
        names = path + std::strlen(above->key);
    }
    if (!started && !startAtRoot(w)) return false;
    if (!started) names = path;
    bool reached = follow(w, names);
    if (reached) {
        std::memcpy(route.resolved, w.reached, w.length + 1);
        if (w.length == 0) std::strcpy(route.resolved, "/");
        route.owner = w.info.st_uid;
        route.mode = w.info.st_mode;
    }
    if (w.fd >= 0) close(w.fd);
    return reached;
}

}  // namespace

uid_t userId() { return user; }

const Route* routeTo(const char* directory) {
    char key[hostPathCapacity];
    if (directory[0] != '/' || !keyOf(directory, key)) return nullptr;
    if (const KeptRoute* k = keptUnder(key)) return &k->route;
    if (!walkTo(key, walked)) return nullptr;
    return &newKept(key, walked).route;
}

const Route* routeOfDrive(const char* directory) {
    char path[2 * hostPathCapacity];
    if (directory[0] == '/') {
        std::snprintf(path, sizeof path, "%s", directory);
    } else {
        char cwd[hostPathCapacity];
        if (!getcwd(cwd, sizeof cwd)) return nullptr;
        std::snprintf(path, sizeof path, "%s/%s", cwd, directory);
    }
    char key[hostPathCapacity];
    if (!keyOf(path, key)) return nullptr;
    if (!walkTo(key, walked)) return nullptr;
    // Every name of the drive is built on the resolved path: what was found
    // on the way there is kept under it, unless another way found worse.
    KeptRoute* k = keptUnder(walked.resolved);
    if (!k) return &newKept(walked.resolved, walked).route;
    if (k->route.hazard == Hazard::None) k->route = walked;
    return &k->route;
}

void forgetRoutes() {
    keptUsed = 0;
    nextKept = 0;
}

void appendOwner(LongText& text, uid_t owner) {
    char number[24];
    std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(owner));
    const struct passwd* account = getpwuid(owner);
    if (account && account->pw_name && account->pw_name[0]) {
        text.append(account->pw_name);
        text.append(" (uid ");
        text.append(number);
        text.append(')');
        return;
    }
    text.append("uid ");
    text.append(number);
}

}  // namespace platform::posix
