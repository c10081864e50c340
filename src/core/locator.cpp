#include "core/locator.h"

#include "base/path_split.h"
#include "core/run_state.h"
#include "platform/platform.h"

namespace {

// The directory of the running program, then the name exactly as given. A
// name that does not fit is not looked for: cut short it would name another file.
bool findBesideProgram(const FileName& name, FileName& foundName) {
    CommandText ownName;
    platform::parameter(0, ownName);
    if (ownName.empty()) return false;
    FileName expanded;
    platform::expandFullPath(ownName.data(), ownName.size(), expanded);
    PathParts parts;
    splitPath(expanded, parts);
    if (parts.directory.size() + name.size() > FileName::capacity) return false;
    foundName.assign(parts.directory);
    foundName.append(name);
    return platform::entryExists(foundName, platform::attrEveryEntry);
}

// Each PATH entry as written, a backslash unless it ends in one or in a colon,
// then the name; the first that names a file (not a directory) wins, unexpanded.
// Empty entries and candidates too long for a file name are passed over.
void searchPath(const FileName& name, const LongText& path, FileName& foundName) {
    foundName.clear();
    int start = 0;
    while (start < path.size()) {
        int end = start;
        while (end < path.size() && path[end] != ';') ++end;
        int entryLength = end - start;
        int entryStart = start;
        start = end + 1;
        if (entryLength == 0) continue;

        LongText candidate;
        candidate.assign(path.data() + entryStart, entryLength);
        if (candidate.last() != '\\' && candidate.last() != ':') candidate.append('\\');
        candidate.append(name);
        if (candidate.size() > FileName::capacity) continue;
        FileName file;
        file.assign(candidate);
        if (!platform::entryExists(file, platform::attrFilesOnly)) continue;
        foundName.assign(file);
        return;
    }
}

}  // namespace

bool findProgramFile(const char* nameChars, int length, FileName& foundName) {
    FileName name;
    name.assign(nameChars, length);

    platform::expandFullPath(name.data(), name.size(), foundName);
    bool found = platform::entryExists(foundName, platform::attrEveryEntry);
    // A name that points somewhere is looked for only there.
    if (hasPathPart(name)) return found;
    if (found) return true;
    // Entries here that the name cannot tell apart are not passed over for a
    // file elsewhere: the user is told of them.
    if (platform::matchesSeveralEntries(foundName)) return false;

    if (platform::majorVersion() > 2 && findBesideProgram(name, foundName)) return true;

    LongText path;
    platform::readEnvironment("PATH", path);
    searchPath(name, path, foundName);
    return !foundName.empty();
}
