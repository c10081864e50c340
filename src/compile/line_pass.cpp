// The buffer is searched 64 bytes at a time for the few places that need a
// closer look: where two of the needle's characters both match, and each CR
// and Ctrl-Z. The line ends passed on the way are only counted.
// Vectors do it where the compiler offers them: 16 bytes at a time with SSE2
// (every x86-64), and 32 with AVX2 in a second build of this same file
// (ZAV_LINE_PASS_WIDE, compiled for AVX2), which the program carries beside
// the first and takes where the processor has AVX2. Elsewhere (MS-DOS), or
// built with ZAV_LINE_PASS_PLAIN, the plain pass gives the same results: by
// searches for one byte at a time across the text where the lines end with
// LFs and CR LFs, by a loop over the bytes where they end with a CR alone;
// the tests build it a third time under a name of its own
// (ZAV_LINE_PASS_PORTABLE), so that a host with vectors runs it too.
#include "compile/line_pass.h"

#include <bit>
#include <cstdint>

#include "base/byte_search.h"

#if (defined(__SSE2__) || defined(_M_X64)) && !defined(ZAV_LINE_PASS_PLAIN) && !defined(ZAV_LINE_PASS_PORTABLE)
#include <immintrin.h>
#define ZAV_LINE_PASS_VECTORS 1
#endif
#ifdef ZAV_LINE_PASS_HAS_WIDE
#include <cpuid.h>
#endif

namespace linepass {

namespace {

constexpr int lineHead = 255;   // the part of a line that is scanned
[[maybe_unused]] constexpr int blockSize = 64;   // bytes looked at in one step of the search (vectors only)

bool isLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool isStop(char c) { return c == '\n' || c == '\r' || c == endOfFileMark || isDigit(c); }

bool matchesAt(const char* bytes, const char* needle, int length) {
    for (int j = 0; j < length; ++j)
        if (upcaseChar(bytes[j]) != needle[j]) return false;
    return true;
}

// Two of the needle's characters, its first and one further on, each with the
// bit that tells the cases of a letter apart set, both in the character and in
// the byte looked at: a byte then compares equal exactly when it is that
// character in either case. The further one is the needle's last dot where it
// has one, else its last character: a source file's name has a dot, which
// stands far less often than a letter at that distance from the first (the
// last letter would match words like "project" against "prog.c").
using Probe = Plan;

[[maybe_unused]] void probeFor(Probe& p, const char* needle, int length) {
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
#ifndef ZAV_MSDOS
    for (int j = 0; j < 16; ++j) {
        p.caseBits[j] = j < length && isLetter(needle[j]) ? 0x20 : 0;
        p.bytes[j] = j < length ? static_cast<char>(needle[j] | p.caseBits[j]) : 0;
    }
#endif
}

// What a CR or a Ctrl-Z where the search stands is: the first half of a CR LF,
// a CR that ends its line alone, or a place where the search stops (a Ctrl-Z,
// or a CR at the end of the buffer, where what follows it is not known yet).
enum class Mark { crLf, loneCr, stop };

Mark lineEndMark(LinePass& p, int at) {
    if (p.bytes[at] == endOfFileMark || at + 1 >= p.end) return Mark::stop;
    p.carriageReturns = true;
    return p.bytes[at + 1] == '\n' ? Mark::crLf : Mark::loneCr;
}

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

#if ZAV_LINE_PASS_VECTORS

// Bit counts written with the compiler's builtins where it has them: they
// become instructions in place, so the two builds of this file share no
// out-of-line code compiled for different processors.
#if defined(__GNUC__) || defined(__clang__)
int lowestBit(uint64_t m) { return __builtin_ctzll(m); }
int highestBit(uint64_t m) { return 63 - __builtin_clzll(m); }
int bitCount(uint64_t m) { return __builtin_popcountll(m); }
#else
int lowestBit(uint64_t m) { return std::countr_zero(m); }
int highestBit(uint64_t m) { return 63 - std::countl_zero(m); }
int bitCount(uint64_t m) { return std::popcount(m); }
#endif

__m128i load16(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
unsigned maskOf(__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); }

// The vector the search works in, 32 bytes in the AVX2 build, else 16.
struct Lane {
#ifdef __AVX2__
    using V = __m256i;
    static constexpr int width = 32;
    static V load(const char* at) { return _mm256_loadu_si256(reinterpret_cast<const V*>(at)); }
    static V all(char c) { return _mm256_set1_epi8(c); }
    static V zero() { return _mm256_setzero_si256(); }
    static V either(V a, V b) { return _mm256_or_si256(a, b); }
    static V both(V a, V b) { return _mm256_and_si256(a, b); }
    static V equal(V a, V b) { return _mm256_cmpeq_epi8(a, b); }
    static V add(V a, V b) { return _mm256_add_epi8(a, b); }
    static V sub(V a, V b) { return _mm256_sub_epi8(a, b); }
    static V below(V a, V b) { return _mm256_cmpgt_epi8(b, a); }
    static uint64_t mask(V m) { return static_cast<uint32_t>(_mm256_movemask_epi8(m)); }
    static bool none(V m) { return _mm256_testz_si256(m, m) != 0; }
    // The sum of all bytes, each taken as unsigned.
    static int sum(V counts) {
        V sums = _mm256_sad_epu8(counts, zero());
        __m128i half = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
        return _mm_cvtsi128_si32(half) + _mm_cvtsi128_si32(_mm_srli_si128(half, 8));
    }
#else
    using V = __m128i;
    static constexpr int width = 16;
    static V load(const char* at) { return load16(at); }
    static V all(char c) { return _mm_set1_epi8(c); }
    static V zero() { return _mm_setzero_si128(); }
    static V either(V a, V b) { return _mm_or_si128(a, b); }
    static V both(V a, V b) { return _mm_and_si128(a, b); }
    static V equal(V a, V b) { return _mm_cmpeq_epi8(a, b); }
    static V add(V a, V b) { return _mm_add_epi8(a, b); }
    static V sub(V a, V b) { return _mm_sub_epi8(a, b); }
    static V below(V a, V b) { return _mm_cmplt_epi8(a, b); }
    static uint64_t mask(V m) { return maskOf(m); }
    static bool none(V m) { return _mm_movemask_epi8(m) == 0; }
    static int sum(V counts) {
        V sums = _mm_sad_epu8(counts, zero());
        return _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    }
#endif
};

constexpr int lanesPerBlock = blockSize / Lane::width;

// The bytes within [low, low + count): one addition and one comparison.
struct ByteRange {
    Lane::V shift, limit;
    ByteRange(int low, int count)
        : shift(Lane::all(static_cast<char>(128 - low))), limit(Lane::all(static_cast<char>(-128 + count))) {}
    Lane::V in(Lane::V b) const { return Lane::below(Lane::add(b, shift), limit); }
};

struct Vectors {
    // Whether the lines end with a CR alone: then the CRs are counted in
    // blocks as the LFs are otherwise, and an LF is a place to look at.
    bool crMode;
    Lane::V firstCaseBit, first, furtherCaseBit, further, lf, cr, eof;
    // CR and Ctrl-Z are looked for among the control characters from 11 to
    // 26, which holds both and neither TAB nor LF: one test for the two.
    ByteRange lineEndMarks{11, 16};
    ByteRange digits{'0', 10};
    // The whole needle, tested in one step where it has at most 16 characters.
    __m128i needleCaseBits, needleBytes;
    unsigned needleBits;

    Vectors(const Probe& probe, int length, bool crLines)
        : crMode(crLines), firstCaseBit(Lane::all(probe.firstCaseBit)), first(Lane::all(probe.first)),
          furtherCaseBit(Lane::all(probe.furtherCaseBit)), further(Lane::all(probe.further)),
          lf(Lane::all('\n')), cr(Lane::all('\r')), eof(Lane::all(endOfFileMark)) {
        needleCaseBits = _mm_load_si128(reinterpret_cast<const __m128i*>(probe.caseBits));
        needleBytes = _mm_load_si128(reinterpret_cast<const __m128i*>(probe.bytes));
        needleBits = length <= 16 ? (1u << length) - 1 : 0;
    }
};

bool needleAt(const LinePass& p, int at, const Vectors& v) {
    if (at + p.length > p.end) return false;
    if (v.needleBits == 0 || at + 16 > p.end) return matchesAt(p.bytes + at, p.needle, p.length);
    __m128i b = _mm_or_si128(load16(p.bytes + at), v.needleCaseBits);
    return (maskOf(_mm_cmpeq_epi8(b, v.needleBytes)) & v.needleBits) == v.needleBits;
}

// The LFs passed over: a counter per byte of a lane for whole blocks, summed
// up before any of them can pass 255, and a plain count for the rest.
struct LineEnds {
    Lane::V counters = Lane::zero();
    int blocks = 0;
    int counted = 0;

    void add(Lane::V lineEndsOfBlock) {
        counters = Lane::sub(counters, lineEndsOfBlock);
        if (++blocks == 255 / lanesPerBlock) sumUp();
    }
    void sumUp() {
        counted += Lane::sum(counters);
        counters = Lane::zero();
        blocks = 0;
    }
    int total() {
        sumUp();
        return counted;
    }
};

// The last LF or CR in [from, before), or -1: the end of the line before the
// one that holds `before` (a CR of a CR LF is never the last, its LF follows).
int lastLineEnd(const char* bytes, int from, int before, const Vectors& v) {
    int j = before;
    for (; j - Lane::width >= from; j -= Lane::width) {
        Lane::V b = Lane::load(bytes + j - Lane::width);
        uint64_t ends = Lane::mask(Lane::either(Lane::equal(b, v.lf), Lane::equal(b, v.cr)));
        if (ends != 0) return j - Lane::width + highestBit(ends);
    }
    while (j > from)
        if (isLineEnd(bytes[--j])) return j;
    return -1;
}

// The first line end, Ctrl-Z or digit in [from, end), or end.
int findStop(const char* bytes, int from, int end, const Vectors& v) {
    int j = from;
    for (; j + Lane::width <= end; j += Lane::width) {
        Lane::V b = Lane::load(bytes + j);
        Lane::V ends = Lane::either(Lane::either(Lane::equal(b, v.lf), Lane::equal(b, v.cr)), Lane::equal(b, v.eof));
        uint64_t stops = Lane::mask(Lane::either(v.digits.in(b), ends));
        if (stops != 0) return j + lowestBit(stops);
    }
    for (; j < end; ++j)
        if (isStop(bytes[j])) return j;
    return end;
}

#else

struct Vectors {
    bool crMode;
    Vectors(const Probe&, int, bool crLines) : crMode(crLines) {}
};

bool needleAt(const LinePass& p, int at, const Vectors&) {
    return at + p.length <= p.end && matchesAt(p.bytes + at, p.needle, p.length);
}

struct LineEnds {
    int counted = 0;
    int total() { return counted; }
};

int lastLineEnd(const char* bytes, int from, int before, const Vectors&) {
    for (int j = before - 1; j >= from; --j)
        if (isLineEnd(bytes[j])) return j;
    return -1;
}

int findStop(const char* bytes, int from, int end, const Vectors&) {
    for (int j = from; j < end; ++j)
        if (isStop(bytes[j])) return j;
    return end;
}

#endif

// The line ends counted before `at` end whole lines, which are passed.
void passLinesBefore(LinePass& p, int at, LineEnds& ends, const Vectors& v) {
    int count = ends.total();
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
    if (p.bytes[j] == '\n') {
        if (v.crMode) return -1;   // an LF alone where lines end with CRs
        next = j + 1;
    } else if (p.bytes[j] == '\r') {
        Mark mark = lineEndMark(p, j);
        if (mark == Mark::stop) return -1;
        next = mark == Mark::crLf ? j + 2 : j + 1;
    } else {
        return -1;   // a digit, a Ctrl-Z
    }
    // A line longer than its head goes on beyond the part that was looked at:
    // it is left to the reader. Only a line that may be so long is measured
    // from its real start.
    if (j - knownStart > lineHead && j - (lastLineEnd(p.bytes, knownStart, at, v) + 1) > lineHead) return -1;
    return next;
}

// What a place that needs a closer look asks for: the search goes on past it
// (the CR of a CR LF, another control character, a false start of the
// needle), past a CR that ends its line alone (counted by the caller), past
// the needle's line (which is then passed whole; its line end is counted by
// the caller), or stops there.
enum class Step { goOn, loneLineEnd, passLine, stop };

Step stepAt(LinePass& p, int at, int knownStart, const Vectors& v, int& next) {
    char c = p.bytes[at];
    next = at;   // where a stop stops
    if (c == '\n' && v.crMode) {
        // Lines that end otherwise are left to the reader; an LF after a CR
        // ends the same line as the CR, which was counted: the stop comes
        // before that line.
        if (at > p.lineStart && p.bytes[at - 1] == '\r') next = at - 1;
        return Step::stop;
    }
    if (c == '\r' || c == endOfFileMark) {
        Mark mark = lineEndMark(p, at);
        if (mark == Mark::stop) return Step::stop;
        next = at + 1;
        return mark == Mark::loneCr ? Step::loneLineEnd : Step::goOn;
    }
    if (!needleAt(p, at, v)) return Step::goOn;
    int after = passNeedleLine(p, at, knownStart, v);
    if (after < 0) return Step::stop;
    next = after;
    return Step::passLine;
}

// The line end that is not counted in blocks (a CR, or in CR mode an LF), a
// Ctrl-Z, or a place where the needle may begin (its further character lying
// before `end`).
bool isPlace(const char* at, const char* end, const Probe& probe, const Vectors& v) {
    if (*at == (v.crMode ? '\n' : '\r') || *at == endOfFileMark) return true;
    return at + probe.span < end && static_cast<char>(at[0] | probe.firstCaseBit) == probe.first &&
           static_cast<char>(at[probe.span] | probe.furtherCaseBit) == probe.further;
}

// Byte by byte from `from` to the first place that stops the search, or to
// `end`; the LFs on the way are added to `ends`.
int skipBytes(LinePass& p, int from, int& knownStart, const Probe& probe, const Vectors& v, LineEnds& ends) {
    const char counted = v.crMode ? '\r' : '\n';
    int i = from;
    while (i < p.end) {
        int next = 0;
        Step step = isPlace(p.bytes + i, p.bytes + p.end, probe, v) ? stepAt(p, i, knownStart, v, next) : Step::goOn;
        if (step == Step::stop) {
            if (next < i) --ends.counted;   // the CR before an LF, counted already
            return next;
        }
        if (step == Step::passLine || step == Step::loneLineEnd) {
            ++ends.counted;   // the line end of the needle's line, or the lone CR
            i = next;
            knownStart = next;
            continue;
        }
        if (p.bytes[i] == counted) {
            // A CR at the end of what is read may be half of a CR LF.
            if (v.crMode && i + 1 >= p.end) return i;
            ++ends.counted;
        }
        ++i;
    }
    return p.end;
}

#if ZAV_LINE_PASS_VECTORS

// The places in one lane that need a closer look. A probe character that is
// not a letter is compared as it stands, without the case bit.
template <bool firstIsLetter, bool furtherIsLetter, bool crMode>
Lane::V placesIn(Lane::V b, const char* at, int span, const Vectors& v) {
    Lane::V first = firstIsLetter ? Lane::either(b, v.firstCaseBit) : b;
    Lane::V further = Lane::load(at + span);
    if (furtherIsLetter) further = Lane::either(further, v.furtherCaseBit);
    Lane::V begins = Lane::both(Lane::equal(first, v.first), Lane::equal(further, v.further));
    Lane::V marks = crMode ? Lane::either(Lane::equal(b, v.lf), Lane::equal(b, v.eof)) : v.lineEndMarks.in(b);
    return Lane::either(begins, marks);
}

// From `from` to the first place that stops the search, or to the end; the LFs
// on the way are added to `ends`. A line that holds the needle without a digit
// after it is passed without leaving the loop over blocks.
template <bool firstIsLetter, bool furtherIsLetter, bool crMode>
int skipQuiet(LinePass& p, int from, const Probe& probe, const Vectors& v, LineEnds& ends) {
    const char* bytes = p.bytes;
    const int span = probe.span;
    // The last start of a whole block; the last byte read is left to the byte
    // loop, which knows that a CR there may be half of a CR LF.
    const int blockLimit = p.end - span - blockSize - 1;
    int knownStart = from;   // a line start at or before the line of i
    int i = from;
    while (i <= blockLimit) {
        const char* at = bytes + i;
        Lane::V lineEnds[lanesPerBlock], places[lanesPerBlock];
        for (int j = 0; j < lanesPerBlock; ++j) {
            Lane::V b = Lane::load(at + j * Lane::width);
            lineEnds[j] = Lane::equal(b, crMode ? v.cr : v.lf);
            places[j] = placesIn<firstIsLetter, furtherIsLetter, crMode>(b, at + j * Lane::width, span, v);
        }
        Lane::V anyPlace = places[0], allLineEnds = lineEnds[0];
        for (int j = 1; j < lanesPerBlock; ++j) {
            anyPlace = Lane::either(anyPlace, places[j]);
            allLineEnds = Lane::add(allLineEnds, lineEnds[j]);
        }
        int following = i + blockSize;
        if (!Lane::none(anyPlace)) {
            // One bit per byte of the block, in order.
            uint64_t found = 0, lineEndBits = 0;
            for (int j = 0; j < lanesPerBlock; ++j) {
                found |= Lane::mask(places[j]) << (j * Lane::width);
                lineEndBits |= Lane::mask(lineEnds[j]) << (j * Lane::width);
            }
            while (found != 0) {
                int k = lowestBit(found);
                found &= found - 1;
                int next = 0;
                Step step = stepAt(p, i + k, knownStart, v, next);
                if (step == Step::goOn) continue;
                if (step == Step::loneLineEnd) {
                    ++ends.counted;   // not among the LFs of the block
                    knownStart = next;
                    continue;
                }
                if (step == Step::stop) {
                    // Before an LF in CR mode, the stop may come one byte
                    // earlier, on a CR counted with the block before.
                    int before = next - i;
                    if (before < 0) --ends.counted;
                    else ends.counted += bitCount(lineEndBits & ((uint64_t{1} << before) - 1));
                    return next;
                }
                knownStart = next;
                if (next - i <= blockSize) {
                    // The needle's line ends within the block, its counted
                    // line end among those counted below, a lone CR of LF mode
                    // counted here; the rest of the block is searched on.
                    if (!crMode && p.bytes[next - 1] == '\r') ++ends.counted;
                    found = next - i == blockSize ? 0 : found & (~uint64_t{0} << (next - i));
                    continue;
                }
                // The line ends beyond the block: the search goes on from its
                // end, and its line end is the only one between, unless the CR
                // of a CR LF is the block's last byte and counted with it.
                if (!(crMode && next - i == blockSize + 1 && p.bytes[next - 1] == '\n')) ++ends.counted;
                following = next;
                break;
            }
        }
        ends.add(allLineEnds);
        i = following;
    }
    return skipBytes(p, i, knownStart, probe, v, ends);
}

template <bool crMode>
int skipQuiet(LinePass& p, int from, const Probe& probe, const Vectors& v, LineEnds& ends) {
    if (probe.firstCaseBit != 0)
        return probe.furtherCaseBit != 0 ? skipQuiet<true, true, crMode>(p, from, probe, v, ends)
                                         : skipQuiet<true, false, crMode>(p, from, probe, v, ends);
    return probe.furtherCaseBit != 0 ? skipQuiet<false, true, crMode>(p, from, probe, v, ends)
                                     : skipQuiet<false, false, crMode>(p, from, probe, v, ends);
}

int skipQuiet(LinePass& p, int from, const Probe& probe, const Vectors& v, LineEnds& ends) {
    return v.crMode ? skipQuiet<true>(p, from, probe, v, ends) : skipQuiet<false>(p, from, probe, v, ends);
}

#else

int skipQuiet(LinePass& p, int from, const Probe& probe, const Vectors& v, LineEnds& ends) {
    int knownStart = from;
    return skipBytes(p, from, knownStart, probe, v, ends);
}

// Without vectors, lines that end with LFs and CR LFs go by searches for one
// byte (base/byte_search.h: on MS-DOS a string instruction, which an emulator
// carries out far faster than a loop), one kind of byte at a time across the
// text: the Ctrl-Z, the needle's probe character, the CRs and the LFs. The
// result is the byte loop's, place for place.

// The start of the line that holds `at`: after the last LF or CR before it.
const char* lineStartOf(const char* from, const char* at) {
    while (at > from && !isLineEnd(at[-1])) --at;
    return at;
}

bool holdsDigit(const char* from, const char* to) {
    for (; from < to; ++from)
        if (isDigit(*from)) return true;
    return false;
}

// Where the byte loop stops: before a Ctrl-Z, before a CR at the end of the
// text (its LF may follow), and at a needle it cannot pass; `limit` is where
// the first of the first two stands. A needle's line is passed when a digit
// after it is all that matters, and the line ends, digit-free, within 255
// characters and before the limit. Its CR, when it ends with one, is marked
// as the byte loop marks it, even where the line is then too long to pass.
// The probe character is searched in either case; the next place of each
// case is kept until the search has passed it.
const char* searchStop(LinePass& p, const Probe& probe, const char* limit) {
    const char* const start = p.bytes + p.lineStart;
    const char lower = probe.further;
    const char upper = static_cast<char>(probe.further & ~probe.furtherCaseBit);
    const char* nextLower = findByte(start, limit, lower);
    const char* nextUpper = probe.furtherCaseBit != 0 ? findByte(start, limit, upper) : limit;
    const char* nextCr = nullptr;
    for (const char* point = start;;) {
        if (nextLower < point) nextLower = findByte(point, limit, lower);
        if (nextUpper < point) nextUpper = findByte(point, limit, upper);
        const char* c = nextLower < nextUpper ? nextLower : nextUpper;
        if (c == limit) return limit;
        point = c + 1;
        if (c - start < probe.span) continue;
        const char* at = c - probe.span;
        if (limit - at < p.length || static_cast<char>(*at | probe.firstCaseBit) != probe.first ||
            !matchesAt(at, p.needle, p.length))
            continue;
        if (!p.digitAfter) return at;
        const char* after = at + p.length;
        const char* end = findByte(after, limit, '\n');
        if (!nextCr || nextCr < after) nextCr = findByte(after, limit, '\r');
        if (nextCr < end) end = nextCr;
        if (end == limit || holdsDigit(after, end)) return at;
        if (*end == '\r') p.carriageReturns = true;
        if (end - lineStartOf(start, at) > lineHead) return at;
        point = *end == '\r' && end[1] == '\n' ? end + 2 : end + 1;
    }
}

void passBySearches(LinePass& p, const Probe& probe) {
    const char* const start = p.bytes + p.lineStart;
    const char* limit = findByte(start, p.bytes + p.end, endOfFileMark);
    if (limit == p.bytes + p.end && limit > start && limit[-1] == '\r') --limit;
    const char* stop = searchStop(p, probe, limit);
    // The lines before the stop: each LF ends one, and each CR that no LF
    // follows. No byte at the stop is an LF, so the last line end before it
    // ends the last line passed.
    int lineFeeds = countByte(start, stop, '\n');
    int crs = 0;
    int loneCrs = 0;
    for (const char* at = findByte(start, stop, '\r'); at != stop; at = findByte(at + 1, stop, '\r')) {
        ++crs;
        if (at[1] != '\n') ++loneCrs;
    }
    if (crs > 0) p.carriageReturns = true;
    int lines = lineFeeds + loneCrs;
    if (lines == 0) return;
    p.lines += lines;
    p.lineStart = static_cast<int>(lineStartOf(start, stop) - p.bytes);
    p.noLoneCrs = loneCrs == 0;
    p.noBareLfs = loneCrs == 0 && lineFeeds == crs;
}

#endif

// Lines that end with a CR alone, which DOS compilers do not write, are left
// to the reader on MS-DOS, whose program must fit one segment: the loop that
// passes them is not built there.
#ifdef ZAV_MSDOS
constexpr bool crLinesPassed = false;
#else
constexpr bool crLinesPassed = true;
#endif

// Whether the text's lines end with a CR alone, as the first line's does.
bool linesEndWithCr(const LinePass& p) {
    const char* end = p.bytes + p.end;
    const char* lineFeed = findByte(p.bytes + p.lineStart, end, '\n');
    const char* carriageReturn = findByte(p.bytes + p.lineStart, lineFeed, '\r');
    return carriageReturn < lineFeed && end - carriageReturn > 1 && carriageReturn[1] != '\n';
}

void pass(LinePass& p) {
    const Probe& probe = *p.plan;
    const bool crLines = linesEndWithCr(p);
#if !ZAV_LINE_PASS_VECTORS
    if (!crLines) return passBySearches(p, probe);
#endif
    if (!crLinesPassed) return;
    const Vectors vectors(probe, p.length, crLines);
    LineEnds ends;
    int stop = skipQuiet(p, p.lineStart, probe, vectors, ends);
    passLinesBefore(p, stop, ends, vectors);
    if (vectors.crMode && p.lines > 0) p.carriageReturns = true;
}

}  // namespace

#if defined(ZAV_LINE_PASS_WIDE)

void passPlainLinesWide(LinePass& p) { pass(p); }

#elif defined(ZAV_LINE_PASS_PORTABLE)

void passPlainLinesPortable(LinePass& p) { pass(p); }

#else

void passPlainLinesNarrow(LinePass& p) { pass(p); }

#ifdef ZAV_LINE_PASS_HAS_WIDE

namespace {

// AVX2 needs the processor to have it and the operating system to save the
// 32-byte registers (XCR0 bits 1 and 2, readable once OSXSAVE is set).
bool processorHasAvx2() {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX)) return false;
    unsigned low, high;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    if ((low & 6) != 6) return false;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_AVX2);
}

// Asked once: in a virtual machine every cpuid is a trip to the host.
int avx2Known = -1;

}  // namespace

bool wideStepsAvailable() {
    if (avx2Known < 0) avx2Known = processorHasAvx2() ? 1 : 0;
    return avx2Known == 1;
}

#else
bool wideStepsAvailable() { return false; }
void passPlainLinesWide(LinePass& p) { pass(p); }
#endif

#endif

}  // namespace linepass

#if !defined(ZAV_LINE_PASS_WIDE) && !defined(ZAV_LINE_PASS_PORTABLE)

namespace linepass {

void preparePlan(Plan& plan, const LongText& needle, bool digitAfter) {
    plan.needle = needle.data();
    plan.length = needle.size();
    plan.digitAfter = digitAfter;
    plan.usable = !needle.empty();
    for (int j = 0; j < needle.size(); ++j)
        if (needle[j] == '\n' || needle[j] == '\r' || needle[j] == endOfFileMark) plan.usable = false;
    if (plan.usable) probeFor(plan, plan.needle, plan.length);
}

}  // namespace linepass

int passLinesWithout(platform::TextFile& file, const LongText& needle, bool digitAfter, platform::TextFile* copy) {
    linepass::Plan plan;
    linepass::preparePlan(plan, needle, digitAfter);
    bool wholeLineNext;
    return passLinesWithout(file, plan, copy, wholeLineNext);
}

int passLinesWithout(platform::TextFile& file, const linepass::Plan& plan, platform::TextFile* copy,
                     bool& wholeLineNext) {
    wholeLineNext = false;
    if (!plan.usable) return 0;
    platform::ReadAhead ahead = platform::readAhead(file);
    if (ahead.count <= 0) return 0;
    linepass::LinePass pass{ahead.bytes, ahead.count, plan.needle, plan.length, plan.digitAfter, 0, 0, false, false, false, &plan};
    // The widest steps the processor offers.
    if (linepass::wideStepsAvailable()) linepass::passPlainLinesWide(pass);
    else linepass::passPlainLinesNarrow(pass);
    using platform::LineEnds;
    LineEnds ends = !pass.carriageReturns ? LineEnds::lineFeeds
                    : !pass.noLoneCrs     ? LineEnds::any
                    : pass.noBareLfs      ? LineEnds::crLfs
                                          : LineEnds::lineFeedsOrCrLfs;
    platform::takeWholeLines(file, pass.lineStart, ends, copy);
    // Room for a whole line of the longest kind that is read (255
    // characters and a CR LF): the line there is whole, or longer than what
    // is read of it anyway.
    wholeLineNext = ahead.count - pass.lineStart >= LongText::capacity + 2;
    return pass.lines;
}

#endif
