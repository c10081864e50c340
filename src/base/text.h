// Fixed-capacity byte text: a length byte followed by N bytes, the form every
// text of the program has in memory and in the stored configuration block.
// Every assignment cuts to the capacity; nothing here allocates.
#pragma once

#include <cstring>

#if defined(__SSE2__) && !defined(ZAV_MSDOS)
#include <emmintrin.h>
#endif

#include "base/chars.h"

template <int N>
struct Text {
    static_assert(N >= 1 && N <= 255, "a text holds 1 to 255 characters");
    static constexpr int capacity = N;

    unsigned char length = 0;  // a fresh local text is empty
    char chars[N];

    int size() const { return length; }
    bool empty() const { return length == 0; }
    const char* data() const { return chars; }
    char* data() { return chars; }
    // 0-based access; callers check the index against size().
    char operator[](int i) const { return chars[i]; }
    char& operator[](int i) { return chars[i]; }
    char last() const { return length > 0 ? chars[length - 1] : '\0'; }

    void clear() { length = 0; }

    void assign(const char* s, int n) {
        if (n < 0) n = 0;
        if (n > N) n = N;
        std::memmove(chars, s, static_cast<size_t>(n));
        length = static_cast<unsigned char>(n);
    }
    void assign(const char* s) { assign(s, static_cast<int>(std::strlen(s))); }
    template <int M>
    void assign(const Text<M>& other) { assign(other.chars, other.length); }

    void append(const char* s, int n) {
        int room = N - length;
        if (n > room) n = room;
        if (n <= 0) return;
        std::memmove(chars + length, s, static_cast<size_t>(n));
        length = static_cast<unsigned char>(length + n);
    }
    void append(const char* s) { append(s, static_cast<int>(std::strlen(s))); }
    void append(char c) { append(&c, 1); }
    template <int M>
    void append(const Text<M>& other) { append(other.chars, other.length); }

    // Drops the first n characters.
    void removeFront(int n) {
        if (n <= 0) return;
        if (n >= length) { length = 0; return; }
        std::memmove(chars, chars + n, static_cast<size_t>(length - n));
        length = static_cast<unsigned char>(length - n);
    }
    // Keeps at most the first n characters.
    void truncate(int n) {
        if (n < 0) n = 0;
        if (n < length) length = static_cast<unsigned char>(n);
    }

    // 0-based index of the first occurrence of the needle, or -1.
    // An empty needle is found at 0.
    int find(const char* needle, int n) const {
        if (n == 0) return 0;
        for (int i = 0; i + n <= length; ++i)
            if (chars[i] == needle[0] && std::memcmp(chars + i, needle, static_cast<size_t>(n)) == 0)
                return i;
        return -1;
    }
    template <int M>
    int find(const Text<M>& needle) const { return find(needle.chars, needle.length); }
    int find(char c) const {
        const void* p = std::memchr(chars, c, length);
        return p ? static_cast<int>(static_cast<const char*>(p) - chars) : -1;
    }
    bool contains(char c) const { return find(c) >= 0; }

    bool equals(const char* s, int n) const {
        return n == length && std::memcmp(chars, s, static_cast<size_t>(n)) == 0;
    }
    bool equals(const char* s) const { return equals(s, static_cast<int>(std::strlen(s))); }
    template <int M>
    bool equals(const Text<M>& other) const { return equals(other.chars, other.length); }
};

using FileName = Text<79>;
using CommandText = Text<127>;
using LongText = Text<255>;

// Upper-cases a to z only; every other byte stays.
template <int N>
void upcaseInPlace(Text<N>& t) {
    const int n = t.length;
#if defined(__SSE2__) && !defined(ZAV_MSDOS)
    // Sixteen bytes at a step where the processor has vectors: adding 128 - 'a'
    // takes 'a' to 'z' to the 26 lowest signed bytes, and those lose their bit
    // of 32. Upper-casing twice changes nothing, so the last step ends on the
    // last byte, over what the steps before it took.
    if constexpr (N >= 16) {
        if (n >= 16) {
            const __m128i shift = _mm_set1_epi8(static_cast<char>(128 - 'a'));
            const __m128i limit = _mm_set1_epi8(static_cast<char>(-128 + 26));
            const __m128i caseBit = _mm_set1_epi8(32);
            for (int at = 0;; at += 16) {
                if (at > n - 16) at = n - 16;
                char* bytes = t.chars + at;
                __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
                __m128i letters = _mm_cmplt_epi8(_mm_add_epi8(v, shift), limit);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), _mm_sub_epi8(v, _mm_and_si128(letters, caseBit)));
                if (at == n - 16) return;
            }
        }
    }
#endif
    // Without a branch, so that the compiler can take many bytes at a step.
    for (int i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(t.chars[i]);
        t.chars[i] = static_cast<char>(c - (static_cast<unsigned char>(c - 'a') < 26 ? 32 : 0));
    }
}

// Removes leading blanks and tabs; inner and trailing blanks stay.
template <int N>
void stripLeadingBlanks(Text<N>& t) {
    int n = 0;
    while (n < t.length && (t.chars[n] == ' ' || t.chars[n] == '\t')) ++n;
    t.removeFront(n);
}

// Appends the number, of any unsigned type, in decimal, without padding.
template <int N, typename Unsigned>
void appendDecimal(Text<N>& t, Unsigned value) {
    static_assert(Unsigned(-1) > Unsigned(0), "an unsigned number");
    static_assert(sizeof(Unsigned) <= 8, "at most 20 digits");
    char digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (count > 0) t.append(digits[--count]);
}
