// Splitting a DOS file name into directory, name and extension; the name
// with another extension, and whether it has a path part at all.
#pragma once

#include "base/text.h"

struct PathParts {
    Text<67> directory;   // up to and including the last backslash or colon
    Text<8> name;         // up to, not including, the first dot after it
    Text<4> extension;    // from that dot on, the dot included; empty without one
};

template <int N>
void splitPath(const Text<N>& path, PathParts& parts) {
    int nameStart = 0;
    for (int i = 0; i < path.size(); ++i)
        if (path[i] == '\\' || path[i] == ':') nameStart = i + 1;
    int dot = path.size();
    for (int i = nameStart; i < path.size(); ++i)
        if (path[i] == '.') { dot = i; break; }
    parts.directory.assign(path.data(), nameStart);
    parts.name.assign(path.data() + nameStart, dot - nameStart);
    parts.extension.assign(path.data() + dot, path.size() - dot);
}

// The name beside the given one that differs in its extension: the directory,
// the name part (at most 8 characters) and `extension` (".$$$").
template <int N>
void nameWithExtension(const Text<N>& path, const char* extension, FileName& out) {
    PathParts parts;
    splitPath(path, parts);
    out.assign(parts.directory);
    out.append(parts.name);
    out.append(extension);
}

// True when the name holds a backslash or a colon: it names a drive or a directory.
template <int N>
bool hasPathPart(const Text<N>& name) { return name.contains('\\') || name.contains(':'); }
