// The line pass without vectors, which every program carries, and the choice
// among its builds. Where the lines end with LFs and CR LFs it goes by searches
// for one byte, one kind of byte at a time across the text (on MS-DOS a string
// instruction each, which an emulator carries out far faster than a loop);
// where they end with a CR alone, by the loop over single bytes of
// line_pass_rules.h (not on MS-DOS). On x86-64 the program carries the vector
// steps too (line_pass_vectors.cpp) and takes the widest that the processor
// runs; every build gives the same results.
#include "compile/line_pass.h"

#include "base/byte_search.h"
#include "compile/line_pass_rules.h"

#ifdef ZAV_LINE_PASS_AVX2
#include <cpuid.h>
#endif

namespace linepass {

namespace {

// The searches of the loop over single bytes (see line_pass_rules.h).
struct PlainSearch {
    bool crMode;

    bool needleAt(const LinePass& p, int at) const {
        return at + p.length <= p.end && matchesAt(p.bytes + at, p.needle, p.length);
    }
    int lastLineEnd(const char* bytes, int from, int before) const {
        for (int j = before - 1; j >= from; --j)
            if (isLineEnd(bytes[j])) return j;
        return -1;
    }
    int findStop(const char* bytes, int from, int end) const {
        for (int j = from; j < end; ++j)
            if (isStop(bytes[j])) return j;
        return end;
    }
};

// Two of the needle's characters, its first and one further on, each with the
// bit that tells the cases of a letter apart set, both in the character and in
// the byte looked at: a byte then compares equal exactly when it is that
// character in either case. The further one is the needle's last dot where it
// has one, else its last character: a source file's name has a dot, which
// stands far less often than a letter at that distance from the first (the
// last letter would match words like "project" against "prog.c").
void probeFor(Probe& p, const char* needle, int length) {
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

// Whether the text's lines end with a CR alone, as the first line's does.
bool linesEndWithCr(const LinePass& p) {
    const char* end = p.bytes + p.end;
    const char* lineFeed = findByte(p.bytes + p.lineStart, end, '\n');
    const char* carriageReturn = findByte(p.bytes + p.lineStart, lineFeed, '\r');
    return carriageReturn < lineFeed && end - carriageReturn > 1 && carriageReturn[1] != '\n';
}

// Lines that end with a CR alone, which DOS compilers do not write, are left
// to the reader on MS-DOS, whose program must fit one segment: the loop that
// passes them is not built there.
#ifdef ZAV_MSDOS
constexpr bool crLinesPassed = false;
#else
constexpr bool crLinesPassed = true;
#endif

void passWithoutVectors(LinePass& p) {
    if (!linesEndWithCr(p)) return passBySearches(p, *p.plan);
    if (!crLinesPassed) return;
    const PlainSearch search{true};
    int counted = 0;
    int knownStart = p.lineStart;
    int stop = skipBytes(p, p.lineStart, knownStart, *p.plan, search, counted);
    passLinesBefore(p, stop, counted, search);
    if (p.lines > 0) p.carriageReturns = true;
}

// The vector builds that the program carries (see CMakeLists.txt for the
// macros).
#ifdef ZAV_LINE_PASS_SSE2
constexpr bool sse2Built = true;
#else
constexpr bool sse2Built = false;
#endif

#ifdef ZAV_LINE_PASS_AVX2
constexpr bool avx2Built = true;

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
#else
constexpr bool avx2Built = false;
bool processorHasAvx2() { return false; }
#endif

// The build that passLinesWithout takes, once known: the widest is asked for
// once a run, since in a virtual machine every cpuid is a trip to the host.
int chosen = -1;

}  // namespace

bool stepsAvailable(Steps steps) {
    if (steps == Steps::avx2) return avx2Built && processorHasAvx2();
    return steps == Steps::plain || sse2Built;
}

Steps widestSteps() {
    if (stepsAvailable(Steps::avx2)) return Steps::avx2;
    return sse2Built ? Steps::sse2 : Steps::plain;
}

void chooseSteps(Steps steps) { chosen = static_cast<int>(stepsAvailable(steps) ? steps : widestSteps()); }

Steps chosenSteps() {
    if (!sse2Built) return Steps::plain;
    if (chosen < 0) chosen = static_cast<int>(widestSteps());
    return static_cast<Steps>(chosen);
}

void passPlainLines(LinePass& p, Steps steps) {
    if constexpr (avx2Built)
        if (steps == Steps::avx2) return passPlainLinesAvx2(p);
    if constexpr (sse2Built)
        if (steps == Steps::sse2) return passPlainLinesSse2(p);
    passWithoutVectors(p);
}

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
    linepass::passPlainLines(pass, linepass::chosenSteps());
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
