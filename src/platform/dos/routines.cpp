// MS-DOS build only: the C library routines that the program and the
// compiler call, for a target that has no C library. They are the string
// instructions of the 386 (repne scasb, rep movsd, ...), which an emulator
// carries out in a loop of its own, several times as fast as a loop of
// instructions that it decodes one by one: the scan of an error file is
// made of these searches and copies. In 16-bit code the instructions count
// in CX and address through SI and DI, enough for the program's one segment.
// The host tests build this file with ZAV_DOS_ROUTINES_TESTED, which gives
// the routines other names (dos_memcpy, ...), so that they can be tested
// beside the host's own, on an x86 host.
#include <stddef.h>

#ifdef ZAV_DOS_ROUTINES_TESTED
#define ZAV_ROUTINE(name) dos_##name
#else
#define ZAV_ROUTINE(name) name
#endif

extern "C" {

// After repne scasb the byte last compared lies before DI: the one sought,
// unless the count ran out first.
void* ZAV_ROUTINE(memchr)(const void* bytes, int c, size_t count) {
    if (count == 0) return nullptr;
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    asm("repne scasb" : "+D"(p), "+c"(count) : "a"(c) : "cc", "memory");
    return p[-1] == static_cast<unsigned char>(c) ? const_cast<unsigned char*>(p - 1) : nullptr;
}

int ZAV_ROUTINE(memcmp)(const void* a, const void* b, size_t count) {
    if (count == 0) return 0;
    const unsigned char* p = static_cast<const unsigned char*>(a);
    const unsigned char* q = static_cast<const unsigned char*>(b);
    asm("repe cmpsb" : "+S"(p), "+D"(q), "+c"(count) : : "cc", "memory");
    return p[-1] == q[-1] ? 0 : (p[-1] < q[-1] ? -1 : 1);
}

void* ZAV_ROUTINE(memcpy)(void* to, const void* from, size_t count) {
    void* d = to;
    size_t words = count / 4, rest = count % 4;
    asm volatile("rep movsl\n\tmov %3, %2\n\trep movsb" : "+D"(d), "+S"(from), "+c"(words) : "r"(rest) : "memory");
    return to;
}

// Copies forwards when the target lies before the source, backwards
// otherwise (the direction flag set for the copy alone), so that
// overlapping ranges come out whole.
void* ZAV_ROUTINE(memmove)(void* to, const void* from, size_t count) {
    if (to < from) return ZAV_ROUTINE(memcpy)(to, from, count);
    if (count == 0) return to;
    unsigned char* d = static_cast<unsigned char*>(to) + count - 1;
    const unsigned char* s = static_cast<const unsigned char*>(from) + count - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(count) : : "memory");
    return to;
}

void* ZAV_ROUTINE(memset)(void* to, int c, size_t count) {
    void* d = to;
    asm volatile("rep stosb" : "+D"(d), "+c"(count) : "a"(c) : "memory");
    return to;
}

int ZAV_ROUTINE(strcmp)(const char* a, const char* b) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
    while (*p && *p == *q) ++p, ++q;
    return *p == *q ? 0 : (*p < *q ? -1 : 1);
}

// The count starts at all ones and goes down once per byte, the NUL
// included: its complement less one is the length.
size_t ZAV_ROUTINE(strlen)(const char* text) {
    size_t count = ~size_t{0};
    asm("repne scasb" : "+D"(text), "+c"(count) : "a"(0) : "cc", "memory");
    return ~count - 1;
}

}  // extern "C"
