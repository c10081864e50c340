// The buffer is searched 64 bytes at a time for the few places that need a
// closer look: where the needle's first and last characters both match, and
// each CR and Ctrl-Z. The line ends passed on the way are only counted.
// SSE2 does it where the compiler offers it (every x86-64); elsewhere, or built
// with ZAV_SCAN_PORTABLE, a plain loop gives the same results.
#include "platform/line_scan.h"

#include <bit>

#if (defined(__SSE2__) || defined(_M_X64)) && !defined(ZAV_SCAN_PORTABLE)
#include <emmintrin.h>
#define ZAV_SCAN_SSE2 1
#endif

namespace platform::linescan {

namespace {

constexpr char endOfFileMark = 26;
constexpr int lineHead = 255;   // the part of a line that is scanned
constexpr int blockSize = 16;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return c >= 'A' && c <= 'Z'; }
char upcase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool matchesAt(const char* bytes, const char* needle, int length) {
    for (int j = 0; j < length; ++j)
        if (upcase(bytes[j]) != needle[j]) return false;
    return true;
}

// The needle's first and last characters, each with the bit that tells the
// cases of a letter apart set, both in the character and in the byte looked at:
// a byte then compares equal exactly when it is that character in either case.
struct Probe {
    char first;
    char firstCaseBit;
    char last;
    char lastCaseBit;
    int span;   // from the first character to the last
};

Probe probeFor(const char* needle, int length) {
    Probe p;
    p.firstCaseBit = isLetter(needle[0]) ? 0x20 : 0;
    p.first = static_cast<char>(needle[0] | p.firstCaseBit);
    p.lastCaseBit = isLetter(needle[length - 1]) ? 0x20 : 0;
    p.last = static_cast<char>(needle[length - 1] | p.lastCaseBit);
    p.span = length - 1;
    return p;
}

// A CR, a Ctrl-Z, or a place where the needle may begin (its end lying before `end`).
bool isEvent(const char* at, const char* end, const Probe& probe) {
    if (*at == '\r' || *at == endOfFileMark) return true;
    return at + probe.span < end && static_cast<char>(at[0] | probe.firstCaseBit) == probe.first &&
           static_cast<char>(at[probe.span] | probe.lastCaseBit) == probe.last;
}

bool isStop(char c) { return c == '\n' || c == '\r' || c == endOfFileMark || isDigit(c); }

#if ZAV_SCAN_SSE2

struct Vectors {
    __m128i firstCaseBit, first, lastCaseBit, last, cr, eof, lf, belowDigits, aboveDigits, zero;
    explicit Vectors(const Probe& probe)
        : firstCaseBit(_mm_set1_epi8(probe.firstCaseBit)), first(_mm_set1_epi8(probe.first)),
          lastCaseBit(_mm_set1_epi8(probe.lastCaseBit)), last(_mm_set1_epi8(probe.last)),
          cr(_mm_set1_epi8('\r')), eof(_mm_set1_epi8(endOfFileMark)), lf(_mm_set1_epi8('\n')),
          belowDigits(_mm_set1_epi8('0' - 1)), aboveDigits(_mm_set1_epi8('9' + 1)), zero(_mm_setzero_si128()) {}
};

__m128i load(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

__m128i events(__m128i bytes, const char* at, const Probe& probe, const Vectors& v) {
    __m128i begins = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(bytes, v.firstCaseBit), v.first),
                                   _mm_cmpeq_epi8(_mm_or_si128(load(at + probe.span), v.lastCaseBit), v.last));
    return _mm_or_si128(begins, _mm_or_si128(_mm_cmpeq_epi8(bytes, v.cr), _mm_cmpeq_epi8(bytes, v.eof)));
}

int sumCounters(__m128i counters, const Vectors& v) {
    __m128i sums = _mm_sad_epu8(counters, v.zero);
    return _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
}

int countBits(unsigned mask) {
    int n = 0;
    for (; mask != 0; mask &= mask - 1) ++n;
    return n;
}

// From `from` to the first event, or to `end`; the LFs on the way are added
// to lineEnds. Byte counters hold the LFs of up to 255 blocks.
int skipQuiet(const char* bytes, int from, int end, const Probe& probe, const Vectors& v, int& lineEnds) {
    const int blockLimit = end - probe.span - blockSize;   // the last start of a whole block
    __m128i counters = v.zero;
    int counted = 0;
    int i = from;
    for (; i + 3 * blockSize <= blockLimit; i += 4 * blockSize) {
        if (counted > 250) {
            lineEnds += sumCounters(counters, v);
            counters = v.zero;
            counted = 0;
        }
        const char* at = bytes + i;
        __m128i b0 = load(at), b1 = load(at + 16), b2 = load(at + 32), b3 = load(at + 48);
        __m128i any = _mm_or_si128(_mm_or_si128(events(b0, at, probe, v), events(b1, at + 16, probe, v)),
                                   _mm_or_si128(events(b2, at + 32, probe, v), events(b3, at + 48, probe, v)));
        if (_mm_movemask_epi8(any) != 0) break;
        counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(b0, v.lf));
        counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(b1, v.lf));
        counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(b2, v.lf));
        counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(b3, v.lf));
        counted += 4;
    }
    lineEnds += sumCounters(counters, v);
    for (; i <= blockLimit; i += blockSize) {
        __m128i b = load(bytes + i);
        unsigned found = static_cast<unsigned>(_mm_movemask_epi8(events(b, bytes + i, probe, v)));
        unsigned ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, v.lf)));
        if (found != 0) {
            int k = std::countr_zero(found);
            lineEnds += countBits(ends & ((1u << k) - 1));
            return i + k;
        }
        lineEnds += countBits(ends);
    }
    for (; i < end; ++i) {
        if (isEvent(bytes + i, bytes + end, probe)) return i;
        if (bytes[i] == '\n') ++lineEnds;
    }
    return end;
}

// The last LF in [from, before), or -1.
int lastLineEnd(const char* bytes, int from, int before, const Vectors& v) {
    int j = before;
    for (; j - blockSize >= from; j -= blockSize) {
        unsigned ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(load(bytes + j - blockSize), v.lf)));
        if (ends != 0) return j - blockSize + 31 - std::countl_zero(ends);
    }
    while (j > from)
        if (bytes[--j] == '\n') return j;
    return -1;
}

// The first line end, Ctrl-Z or digit in [from, end), or end.
int findStop(const char* bytes, int from, int end, const Vectors& v) {
    int j = from;
    for (; j + blockSize <= end; j += blockSize) {
        __m128i b = load(bytes + j);
        __m128i digits = _mm_and_si128(_mm_cmpgt_epi8(b, v.belowDigits), _mm_cmplt_epi8(b, v.aboveDigits));
        __m128i ends = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, v.lf), _mm_cmpeq_epi8(b, v.cr)),
                                    _mm_cmpeq_epi8(b, v.eof));
        unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(digits, ends)));
        if (stops != 0) return j + std::countr_zero(stops);
    }
    for (; j < end; ++j)
        if (isStop(bytes[j])) return j;
    return end;
}

#else

struct Vectors {
    explicit Vectors(const Probe&) {}
};

int skipQuiet(const char* bytes, int from, int end, const Probe& probe, const Vectors&, int& lineEnds) {
    for (int i = from; i < end; ++i) {
        if (isEvent(bytes + i, bytes + end, probe)) return i;
        if (bytes[i] == '\n') ++lineEnds;
    }
    return end;
}

int lastLineEnd(const char* bytes, int from, int before, const Vectors&) {
    for (int j = before - 1; j >= from; --j)
        if (bytes[j] == '\n') return j;
    return -1;
}

int findStop(const char* bytes, int from, int end, const Vectors&) {
    for (int j = from; j < end; ++j)
        if (isStop(bytes[j])) return j;
    return end;
}

#endif

// The lineEnds LFs seen before `at` end whole lines, which are passed.
void passSeenLines(LinePass& p, int at, int lineEnds, const Vectors& v) {
    if (lineEnds == 0) return;
    p.lines += lineEnds;
    p.lineStart = lastLineEnd(p.bytes, p.lineStart, at, v) + 1;
}

// A CR LF, when the lines are not copied, ends a line like an LF.
bool isPlainCarriageReturn(const LinePass& p, int at) {
    return !p.copying && at + 1 < p.end && p.bytes[at + 1] == '\n';
}

// The needle begins at `at` on the line that starts at p.lineStart. With
// digitAfter the line is passed when no digit follows within its first 255
// characters: returns where the next line starts, or -1 to stop before it.
int passNeedleLine(LinePass& p, int at, const Vectors& v) {
    if (!p.digitAfter) return -1;
    const int headEnd = p.lineStart + lineHead;
    if (at + p.length > headEnd) return -1;   // only a long line's head counts
    int j = findStop(p.bytes, at + p.length, p.end, v);
    if (j >= p.end || j > headEnd) return -1;   // the line goes on beyond the buffer or its head
    int next;
    if (p.bytes[j] == '\n') next = j + 1;
    else if (j < headEnd && p.bytes[j] == '\r' && isPlainCarriageReturn(p, j)) next = j + 2;
    else return -1;   // a digit, a Ctrl-Z, a CR of its own, or a line longer than its head
    ++p.lines;
    p.lineStart = next;
    return next;
}

// Looks at the event at `at`, with lineEnds LFs since p.lineStart: -2 when it
// does not matter, -1 to stop before its line, else where the search goes on.
int takeEvent(LinePass& p, int at, int lineEnds, const Vectors& v) {
    char c = p.bytes[at];
    if (c == '\r' && isPlainCarriageReturn(p, at)) return -2;
    bool special = c == '\r' || c == endOfFileMark;
    if (!special && !matchesAt(p.bytes + at, p.needle, p.length)) return -2;
    passSeenLines(p, at, lineEnds, v);
    if (special) return -1;
    return passNeedleLine(p, at, v);
}

}  // namespace

void passPlainLines(LinePass& p) {
    const Probe probe = probeFor(p.needle, p.length);
    const Vectors vectors(probe);
    int i = p.lineStart;
    int lineEnds = 0;   // LFs in [p.lineStart, i)
    while (true) {
        i = skipQuiet(p.bytes, i, p.end, probe, vectors, lineEnds);
        if (i >= p.end) break;
        int next = takeEvent(p, i, lineEnds, vectors);
        if (next == -1) return;
        if (next >= 0) {
            i = next;
            lineEnds = 0;
            continue;
        }
        if (p.bytes[i] == '\n') ++lineEnds;
        ++i;
    }
    passSeenLines(p, p.end, lineEnds, vectors);
}

}  // namespace platform::linescan
