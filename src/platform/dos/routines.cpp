// MS-DOS build only: the C library routines that the program and the
// compiler call, for a target that has no C library. Plain loops: the
// program's texts are short, and the long copies go to DOS in blocks.
// The host tests build this file with ZAV_DOS_ROUTINES_TESTED, which gives
// the routines other names (dos_memcpy, ...), so that they can be tested
// beside the host's own.
#include <stddef.h>

#ifdef ZAV_DOS_ROUTINES_TESTED
#define ZAV_ROUTINE(name) dos_##name
#else
#define ZAV_ROUTINE(name) name
#endif

extern "C" {

void* ZAV_ROUTINE(memchr)(const void* bytes, int c, size_t count) {
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (; count > 0; ++p, --count)
        if (*p == static_cast<unsigned char>(c)) return const_cast<unsigned char*>(p);
    return nullptr;
}

int ZAV_ROUTINE(memcmp)(const void* a, const void* b, size_t count) {
    const unsigned char* p = static_cast<const unsigned char*>(a);
    const unsigned char* q = static_cast<const unsigned char*>(b);
    for (; count > 0; ++p, ++q, --count)
        if (*p != *q) return *p < *q ? -1 : 1;
    return 0;
}

void* ZAV_ROUTINE(memcpy)(void* to, const void* from, size_t count) {
    unsigned char* d = static_cast<unsigned char*>(to);
    const unsigned char* s = static_cast<const unsigned char*>(from);
    for (; count > 0; --count) *d++ = *s++;
    return to;
}

// Copies forwards when the target lies before the source, backwards
// otherwise, so that overlapping ranges come out whole.
void* ZAV_ROUTINE(memmove)(void* to, const void* from, size_t count) {
    unsigned char* d = static_cast<unsigned char*>(to);
    const unsigned char* s = static_cast<const unsigned char*>(from);
    if (d < s) {
        for (; count > 0; --count) *d++ = *s++;
        return to;
    }
    while (count > 0) {
        --count;
        d[count] = s[count];
    }
    return to;
}

void* ZAV_ROUTINE(memset)(void* to, int c, size_t count) {
    unsigned char* d = static_cast<unsigned char*>(to);
    for (; count > 0; --count) *d++ = static_cast<unsigned char>(c);
    return to;
}

int ZAV_ROUTINE(strcmp)(const char* a, const char* b) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
    while (*p && *p == *q) ++p, ++q;
    return *p == *q ? 0 : (*p < *q ? -1 : 1);
}

size_t ZAV_ROUTINE(strlen)(const char* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

}  // extern "C"
