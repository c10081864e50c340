// The buffer is searched 64 bytes at a time for the few places that need a
// closer look: where two of the needle's characters both match, and
// each CR and Ctrl-Z. The line ends passed on the way are only counted.
// SSE2 does it where the compiler offers it (every x86-64); elsewhere, or built
// with ZAV_SCAN_PORTABLE, a plain loop gives the same results.
#include "platform/line_scan.h"

#include <bit>
#include <cstdint>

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

// Two of the needle's characters, its first and one further on, each with the
// bit that tells the cases of a letter apart set, both in the character and in
// the byte looked at: a byte then compares equal exactly when it is that
// character in either case. The further one is the needle's last dot where it
// has one, else its last character: a source file's name has a dot, which
// stands far less often than a letter at that distance from the first (the
// last letter would match words like "project" against "prog.c").
struct Probe {
    char first;
    char firstCaseBit;
    char further;
    char furtherCaseBit;
    int span;   // from the first character to the further one
};

Probe probeFor(const char* needle, int length) {
    Probe p;
    p.span = length - 1;
    for (int j = length - 1; j > 0; --j)
        if (needle[j] == '.') {
            p.span = j;
            break;
        }
    p.firstCaseBit = isLetter(needle[0]) ? 0x20 : 0;
    p.first = static_cast<char>(needle[0] | p.firstCaseBit);
    p.furtherCaseBit = isLetter(needle[p.span]) ? 0x20 : 0;
    p.further = static_cast<char>(needle[p.span] | p.furtherCaseBit);
    return p;
}

// A CR, a Ctrl-Z, or a place where the needle may begin (its further
// character lying before `end`).
bool isEvent(const char* at, const char* end, const Probe& probe) {
    if (*at == '\r' || *at == endOfFileMark) return true;
    return at + probe.span < end && static_cast<char>(at[0] | probe.firstCaseBit) == probe.first &&
           static_cast<char>(at[probe.span] | probe.furtherCaseBit) == probe.further;
}

bool isStop(char c) { return c == '\n' || c == '\r' || c == endOfFileMark || isDigit(c); }

// Whether the event at `at` stops the quiet search: a CR (but not the CR of a
// CR LF), a Ctrl-Z, or the needle itself.
bool matters(const char* bytes, int at, int end, LinePass& p) {
    char c = bytes[at];
    if (c == '\r') {
        if (at + 1 >= end || bytes[at + 1] != '\n') return true;
        p.carriageReturns = true;
        return false;
    }
    if (c == endOfFileMark) return true;
    return at + p.length <= end && matchesAt(bytes + at, p.needle, p.length);
}

#if ZAV_SCAN_SSE2

struct Vectors {
    __m128i firstCaseBit, first, furtherCaseBit, further, cr, eof, lf, belowDigits, aboveDigits, zero;
    explicit Vectors(const Probe& probe)
        : firstCaseBit(_mm_set1_epi8(probe.firstCaseBit)), first(_mm_set1_epi8(probe.first)),
          furtherCaseBit(_mm_set1_epi8(probe.furtherCaseBit)), further(_mm_set1_epi8(probe.further)),
          cr(_mm_set1_epi8('\r')), eof(_mm_set1_epi8(endOfFileMark)), lf(_mm_set1_epi8('\n')),
          belowDigits(_mm_set1_epi8('0' - 1)), aboveDigits(_mm_set1_epi8('9' + 1)), zero(_mm_setzero_si128()) {}
};

__m128i load(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

__m128i events(__m128i bytes, const char* at, const Probe& probe, const Vectors& v) {
    __m128i begins = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(bytes, v.firstCaseBit), v.first),
                                   _mm_cmpeq_epi8(_mm_or_si128(load(at + probe.span), v.furtherCaseBit), v.further));
    return _mm_or_si128(begins, _mm_or_si128(_mm_cmpeq_epi8(bytes, v.cr), _mm_cmpeq_epi8(bytes, v.eof)));
}

// The LFs passed over: byte counters for whole blocks (at most 255 blocks
// before they are summed up), and a plain count for the rest.
struct LineEnds {
    __m128i counters;
    int blocks;
    int counted;

    void sumUp(const Vectors& v) {
        __m128i sums = _mm_sad_epu8(counters, v.zero);
        counted += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
        counters = v.zero;
        blocks = 0;
    }
    int total(const Vectors& v) {
        sumUp(v);
        return counted;
    }
};

unsigned maskOf(__m128i bytes) { return static_cast<unsigned>(_mm_movemask_epi8(bytes)); }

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

struct LineEnds {
    int counted;
    int total(const Vectors&) { return counted; }
};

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

// The LFs counted before `at` end whole lines, which are passed.
void passLinesBefore(LinePass& p, int at, LineEnds& ends, const Vectors& v) {
    int count = ends.total(v);
    if (count == 0) return;
    p.lines += count;
    p.lineStart = lastLineEnd(p.bytes, p.lineStart, at, v) + 1;
}

// The needle found at `at`, on a line that starts at or after knownStart: with
// digitAfter, the line is passed when no digit follows the needle within the
// line's first 255 characters. Returns where the next line starts, or -1 when
// the search stops before the line.
int passNeedleLine(LinePass& p, int at, int knownStart, const Vectors& v) {
    if (!p.digitAfter) return -1;
    int j = findStop(p.bytes, at + p.length, p.end, v);
    if (j >= p.end) return -1;   // the line goes on beyond the buffer
    int next;
    if (p.bytes[j] == '\n') next = j + 1;
    else if (p.bytes[j] == '\r' && j + 1 < p.end && p.bytes[j + 1] == '\n') next = j + 2;
    else return -1;   // a digit, a Ctrl-Z, a CR of its own
    if (next == j + 2) p.carriageReturns = true;
    // A line longer than its head goes on beyond the part that was looked at:
    // it is left to the reader. Only a line that may be so long is measured
    // from its real start.
    if (j - knownStart > lineHead && j - (lastLineEnd(p.bytes, knownStart, at, v) + 1) > lineHead) return -1;
    return next;
}

// What the event at `at` asks for: the search goes on past it (a CR LF, a
// false start of the needle), past the needle's line (which is then passed
// whole; its LF is counted by the caller), or stops there.
enum class Step { goOn, passLine, stop };

Step stepAt(LinePass& p, int at, int knownStart, const Vectors& v, int& next) {
    if (!matters(p.bytes, at, p.end, p)) return Step::goOn;
    if (p.bytes[at] == '\r' || p.bytes[at] == endOfFileMark) return Step::stop;
    next = passNeedleLine(p, at, knownStart, v);
    return next < 0 ? Step::stop : Step::passLine;
}

// Byte by byte from `from` to the first event that stops the search, or to
// `end`; the LFs on the way are added to `ends`.
int skipBytes(LinePass& p, int from, int& knownStart, const Probe& probe, const Vectors& v, LineEnds& ends) {
    int i = from;
    while (i < p.end) {
        int next = 0;
        Step step = isEvent(p.bytes + i, p.bytes + p.end, probe) ? stepAt(p, i, knownStart, v, next) : Step::goOn;
        if (step == Step::stop) return i;
        if (step == Step::passLine) {
            ++ends.counted;   // the line end of the needle's line
            i = next;
            knownStart = next;
            continue;
        }
        if (p.bytes[i] == '\n') ++ends.counted;
        ++i;
    }
    return p.end;
}

#if ZAV_SCAN_SSE2

// From `from` to the first event that stops the search, or to the end; the LFs
// on the way are added to `ends`. A line that holds the needle without a digit
// after it is passed without leaving the loop over blocks of 64.
int skipQuiet(LinePass& p, int from, const Probe& probe, const Vectors& v, LineEnds& ends) {
    const char* bytes = p.bytes;
    const int chunkLimit = p.end - probe.span - 4 * blockSize;   // the last start of four whole blocks
    int knownStart = from;   // a line start at or before the line of i
    int i = from;
    while (i <= chunkLimit) {
        if (ends.blocks > 250) ends.sumUp(v);
        const char* at = bytes + i;
        __m128i b0 = load(at), b1 = load(at + 16), b2 = load(at + 32), b3 = load(at + 48);
        __m128i l0 = _mm_cmpeq_epi8(b0, v.lf), l1 = _mm_cmpeq_epi8(b1, v.lf);
        __m128i l2 = _mm_cmpeq_epi8(b2, v.lf), l3 = _mm_cmpeq_epi8(b3, v.lf);
        __m128i e0 = events(b0, at, probe, v), e1 = events(b1, at + 16, probe, v);
        __m128i e2 = events(b2, at + 32, probe, v), e3 = events(b3, at + 48, probe, v);
        int following = i + 4 * blockSize;
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(e0, e1), _mm_or_si128(e2, e3))) != 0) {
            // One bit per byte of the 64, in order.
            uint64_t found = maskOf(e0) | uint64_t{maskOf(e1)} << 16 | uint64_t{maskOf(e2)} << 32 |
                             uint64_t{maskOf(e3)} << 48;
            while (found != 0) {
                int k = std::countr_zero(found);
                found &= found - 1;
                int next = 0;
                Step step = stepAt(p, i + k, knownStart, v, next);
                if (step == Step::goOn) continue;
                if (step == Step::stop) {
                    uint64_t lineEnds = maskOf(l0) | uint64_t{maskOf(l1)} << 16 | uint64_t{maskOf(l2)} << 32 |
                                        uint64_t{maskOf(l3)} << 48;
                    ends.counted += std::popcount(lineEnds & ((uint64_t{1} << k) - 1));
                    return i + k;
                }
                knownStart = next;
                if (next - i <= 4 * blockSize) {
                    // The needle's line ends within these 64 bytes, its LF
                    // among those counted below; the rest of them is searched on.
                    found = next - i == 4 * blockSize ? 0 : found & (~uint64_t{0} << (next - i));
                    continue;
                }
                // The line ends beyond them: the search goes on from its end,
                // and its LF is the only one between.
                ++ends.counted;
                following = next;
                break;
            }
        }
        ends.counters = _mm_sub_epi8(ends.counters, l0);
        ends.counters = _mm_sub_epi8(ends.counters, l1);
        ends.counters = _mm_sub_epi8(ends.counters, l2);
        ends.counters = _mm_sub_epi8(ends.counters, l3);
        ends.blocks += 4;
        i = following;
    }
    return skipBytes(p, i, knownStart, probe, v, ends);
}

#else

int skipQuiet(LinePass& p, int from, const Probe& probe, const Vectors& v, LineEnds& ends) {
    int knownStart = from;
    return skipBytes(p, from, knownStart, probe, v, ends);
}

#endif

}  // namespace

void passPlainLines(LinePass& p) {
    const Probe probe = probeFor(p.needle, p.length);
    const Vectors vectors(probe);
    LineEnds ends{};
#if ZAV_SCAN_SSE2
    ends.counters = vectors.zero;
#endif
    int stop = skipQuiet(p, p.lineStart, probe, vectors, ends);
    passLinesBefore(p, stop, ends, vectors);
}

}  // namespace platform::linescan
