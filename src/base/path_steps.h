// Building full DOS names step by step, the same on every host: the pieces of
// the platforms' full-path expansion.
#pragma once

#include "base/text.h"

// "/" is taken for a separator as well as "\", so that host-style names typed
// by the user still expand.
inline bool isPathSeparator(char c) { return c == '\\' || c == '/'; }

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
