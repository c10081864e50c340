// Searching, counting and copying bytes in the loops that pass an error file
// in bulk. On MS-DOS they are the 386's string instructions (repne scasb,
// rep movsb) written in place: an emulator carries out one of these in a loop
// of its own, many times as fast as the instructions of a call to a routine,
// which would cost more than the search itself for a line of 80 characters.
// Elsewhere they are the C library's routines, which the hosts make fast.
#pragma once

#include <cstddef>
#include <cstring>

#define ZAV_IN_PLACE __attribute__((always_inline)) inline

// The first c in [from, to), or to.
ZAV_IN_PLACE const char* findByte(const char* from, const char* to, char c) {
#ifdef ZAV_MSDOS
    size_t count = static_cast<size_t>(to - from);
    if (count == 0) return to;
    asm("repne scasb" : "+D"(from), "+c"(count) : "a"(c) : "cc", "memory");
    return from[-1] == c ? from - 1 : to;
#else
    const void* at = std::memchr(from, c, static_cast<size_t>(to - from));
    return at ? static_cast<const char*>(at) : to;
#endif
}

// How many of [from, to) are c.
ZAV_IN_PLACE int countByte(const char* from, const char* to, char c) {
    int n = 0;
#ifdef ZAV_MSDOS
    size_t count = static_cast<size_t>(to - from);
    asm("1:\n\t"
        "test %1, %1\n\t"
        "jz 2f\n\t"
        "repne scasb\n\t"
        "jne 2f\n\t"
        "inc %2\n\t"
        "jmp 1b\n"
        "2:"
        : "+D"(from), "+c"(count), "+r"(n)
        : "a"(c)
        : "cc", "memory");
#else
    for (; (from = static_cast<const char*>(std::memchr(from, c, static_cast<size_t>(to - from)))); ++from) ++n;
#endif
    return n;
}

// Copies count bytes from `from` to `to`, which do not overlap: four at a
// step, then the rest.
ZAV_IN_PLACE void copyBytes(char* to, const char* from, size_t count) {
#ifdef ZAV_MSDOS
    size_t words = count >> 2;
    asm volatile("rep movsl\n\tmov %3, %2\n\trep movsb"
                 : "+D"(to), "+S"(from), "+c"(words)
                 : "r"(count & 3)
                 : "memory");
#else
    std::memcpy(to, from, count);
#endif
}
