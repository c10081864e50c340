// Building full DOS names step by step, the same on every host: the pieces of
// the platforms' full-path expansion.
#pragma once

#include "base/text.h"

// "/" is taken for a separator as well as "\", so that host-style names typed
// by the user still expand.
inline bool isPathSeparator(char c) { return c == '\\' || c == '/'; }

// Whether the NUL-terminated name is the root of a drive ("X:\"), which has no
// directory entry of its own for a directory search to find.
inline bool namesDriveRoot(const char* name) {
    return name[0] != '\0' && name[1] == ':' && isPathSeparator(name[2]) && name[3] == '\0';
}

// Appends the components of src to the DOS name in out (which starts "X:"),
// each after a backslash, resolving "." and ".." (never above the root); with
// upcase, a to z become capitals. False when out would reach its capacity.
inline bool appendPathSteps(const char* src, int length, bool upcase, char* out, int& n, int capacity) {
    int i = 0;
    while (i < length) {
        while (i < length && isPathSeparator(src[i])) ++i;
        int start = i;
        while (i < length && !isPathSeparator(src[i])) ++i;
        int count = i - start;
        if (count == 0) continue;
        if (count == 1 && src[start] == '.') continue;
        if (count == 2 && src[start] == '.' && src[start + 1] == '.') {
            while (n > 2 && out[n - 1] != '\\') --n;
            if (n > 2) --n;
            continue;
        }
        if (n + 1 + count >= capacity) return false;
        out[n++] = '\\';
        for (int k = 0; k < count; ++k) out[n++] = upcase ? upcaseChar(src[start + k]) : src[start + k];
    }
    return true;
}

// The full DOS name of `rest` (a name after its drive letter and colon, if it
// had them) on drive `letter`: "X:", then, unless rest starts at the root, the
// drive's current directory `dir` (its steps below the root, upper-cased here),
// then the steps of rest; a bare drive, or a rest that ends with a separator,
// ends with a backslash. Returns the length written to out, or -1 when out
// would reach its capacity.
inline int joinFullPath(char letter, const char* dir, int dirLength, const char* rest, int restLength, bool upcase,
                        char* out, int capacity) {
    int n = 0;
    out[n++] = letter;
    out[n++] = ':';
    bool rooted = restLength > 0 && isPathSeparator(rest[0]);
    if (!rooted && !appendPathSteps(dir, dirLength, true, out, n, capacity)) return -1;
    if (!appendPathSteps(rest, restLength, upcase, out, n, capacity)) return -1;
    if (n + 1 >= capacity) return -1;
    bool endsWithSeparator = restLength > 0 && isPathSeparator(rest[restLength - 1]);
    if (n == 2 || (endsWithSeparator && out[n - 1] != '\\')) out[n++] = '\\';
    return n;
}
