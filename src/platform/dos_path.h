// Building full DOS names, the same on every host: the private helpers of the
// platform files' full-path expansion. Truly host-independent.
#pragma once

#include "driver/text.h"

namespace platform::dos {

inline bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Appends the components of src to the DOS name in out (which starts "X:"),
// each after a backslash, resolving "." and ".." (never above the root); with
// upcase, a to z become capitals. False when out would reach its capacity.
inline bool appendComponents(const char* src, int length, bool upcase, char* out, int& n, int capacity) {
    int i = 0;
    while (i < length) {
        while (i < length && isSeparator(src[i])) ++i;
        int start = i;
        while (i < length && !isSeparator(src[i])) ++i;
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

}  // namespace platform::dos
