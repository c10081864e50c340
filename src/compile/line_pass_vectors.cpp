// The line pass in vector steps, for x86-64: the buffer is looked at 64 bytes
// at a time, in lanes of 16 bytes (SSE2, which every x86-64 has) or of 32
// (AVX2), for the few places that need a closer look: where two of the
// needle's characters both match, and each CR and Ctrl-Z. The line ends passed
// on the way are only counted. The file is compiled twice, once for each
// instruction set (CMakeLists.txt), and the compiler's own __AVX2__ tells the
// two builds apart. All but each build's entry point is internal to it, and
// the bit counts are the compiler's builtins, which become instructions in
// place: the builds share no code compiled for the other processor (but the
// one-line byte classes of base/chars.h, inlined where they are used).
#include <immintrin.h>

#include <cstdint>

#include "compile/line_pass.h"
#include "compile/line_pass_rules.h"

namespace linepass {

namespace {

constexpr int blockSize = 64;   // bytes looked at in one step of the search

int lowestBit(uint64_t m) { return __builtin_ctzll(m); }
int highestBit(uint64_t m) { return 63 - __builtin_clzll(m); }
int bitCount(uint64_t m) { return __builtin_popcountll(m); }

__m128i load16(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
unsigned maskOf(__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); }

// The vector the search works in.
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

// Whether the text's lines end with a CR alone, as the first line's does: the
// first line end is a CR that no LF follows. Asked again each time the pass
// starts, often after a single error line: one step of a lane finds it there.
bool linesEndWithCr(const LinePass& p) {
    const Lane::V lf = Lane::all('\n'), cr = Lane::all('\r');
    int j = p.lineStart;
    for (; j + Lane::width <= p.end; j += Lane::width) {
        Lane::V b = Lane::load(p.bytes + j);
        uint64_t ends = Lane::mask(Lane::either(Lane::equal(b, lf), Lane::equal(b, cr)));
        if (ends == 0) continue;
        j += lowestBit(ends);
        break;
    }
    while (j < p.end && !isLineEnd(p.bytes[j])) ++j;
    return j + 1 < p.end && p.bytes[j] == '\r' && p.bytes[j + 1] != '\n';
}

// The searches of this build (see line_pass_rules.h), with the vectors they
// compare against.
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

    bool needleAt(const LinePass& p, int at) const {
        if (at + p.length > p.end) return false;
        if (needleBits == 0 || at + 16 > p.end) return matchesAt(p.bytes + at, p.needle, p.length);
        __m128i b = _mm_or_si128(load16(p.bytes + at), needleCaseBits);
        return (maskOf(_mm_cmpeq_epi8(b, needleBytes)) & needleBits) == needleBits;
    }

    // The last LF or CR in [from, before), or -1: the end of the line before
    // the one that holds `before` (a CR of a CR LF is never the last, its LF
    // follows).
    int lastLineEnd(const char* bytes, int from, int before) const {
        int j = before;
        for (; j - Lane::width >= from; j -= Lane::width) {
            Lane::V b = Lane::load(bytes + j - Lane::width);
            uint64_t ends = Lane::mask(Lane::either(Lane::equal(b, lf), Lane::equal(b, cr)));
            if (ends != 0) return j - Lane::width + highestBit(ends);
        }
        while (j > from)
            if (isLineEnd(bytes[--j])) return j;
        return -1;
    }

    // The first line end, Ctrl-Z or digit in [from, end), or end.
    int findStop(const char* bytes, int from, int end) const {
        int j = from;
        for (; j + Lane::width <= end; j += Lane::width) {
            Lane::V b = Lane::load(bytes + j);
            Lane::V ends = Lane::either(Lane::either(Lane::equal(b, lf), Lane::equal(b, cr)), Lane::equal(b, eof));
            uint64_t stops = Lane::mask(Lane::either(digits.in(b), ends));
            if (stops != 0) return j + lowestBit(stops);
        }
        for (; j < end; ++j)
            if (isStop(bytes[j])) return j;
        return end;
    }
};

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
    return skipBytes(p, i, knownStart, probe, v, ends.counted);
}

template <bool crMode>
int skipQuiet(LinePass& p, int from, const Probe& probe, const Vectors& v, LineEnds& ends) {
    if (probe.firstCaseBit != 0)
        return probe.furtherCaseBit != 0 ? skipQuiet<true, true, crMode>(p, from, probe, v, ends)
                                         : skipQuiet<true, false, crMode>(p, from, probe, v, ends);
    return probe.furtherCaseBit != 0 ? skipQuiet<false, true, crMode>(p, from, probe, v, ends)
                                     : skipQuiet<false, false, crMode>(p, from, probe, v, ends);
}

void pass(LinePass& p) {
    const Probe& probe = *p.plan;
    const Vectors vectors(probe, p.length, linesEndWithCr(p));
    LineEnds ends;
    int stop = vectors.crMode ? skipQuiet<true>(p, p.lineStart, probe, vectors, ends)
                              : skipQuiet<false>(p, p.lineStart, probe, vectors, ends);
    passLinesBefore(p, stop, ends.total(), vectors);
    if (vectors.crMode && p.lines > 0) p.carriageReturns = true;
}

}  // namespace

#ifdef __AVX2__
void passPlainLinesAvx2(LinePass& p) { pass(p); }
#else
void passPlainLinesSse2(LinePass& p) { pass(p); }
#endif

}  // namespace linepass
