// What every build of the line pass does alike at a place that needs a closer
// look (a CR, a Ctrl-Z, the needle), and the loop over single bytes that takes
// over where the text is too short for a step. The functions are templates over
// a build's searches (`Search`: crMode, needleAt, findStop, lastLineEnd) and,
// like everything here, internal to each file that includes this one: the
// vector steps are compiled for two processors, and no code compiled for one
// may be linked in place of the other's (the one-line byte classes of
// base/chars.h are inlined wherever they are used). The functions that are no
// templates are marked inline only so that a file that uses none of them is
// not warned.
#pragma once

#include "base/byte_search.h"
#include "base/chars.h"
#include "compile/line_pass.h"

namespace linepass {

// The builds other than the plain one (line_pass_vectors.cpp), where the
// program carries them.
void passPlainLinesSse2(LinePass& p);
void passPlainLinesAvx2(LinePass& p);

namespace {

constexpr int lineHead = 255;   // the part of a line that is scanned

inline bool isLetter(char c) { return c >= 'A' && c <= 'Z'; }
inline bool isStop(char c) { return c == '\n' || c == '\r' || c == endOfFileMark || isDigit(c); }
inline bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

inline bool matchesAt(const char* bytes, const char* needle, int length) {
    for (int j = 0; j < length; ++j)
        if (upcaseChar(bytes[j]) != needle[j]) return false;
    return true;
}

// The plan's two probe characters (see probeFor in line_pass.cpp).
using Probe = Plan;

// What a CR or a Ctrl-Z where the search stands is: the first half of a CR LF,
// a CR that ends its line alone, or a place where the search stops (a Ctrl-Z,
// or a CR at the end of the buffer, where what follows it is not known yet).
enum class Mark { crLf, loneCr, stop };

inline Mark lineEndMark(LinePass& p, int at) {
    if (p.bytes[at] == endOfFileMark || at + 1 >= p.end) return Mark::stop;
    p.carriageReturns = true;
    return p.bytes[at + 1] == '\n' ? Mark::crLf : Mark::loneCr;
}

// The `count` line ends counted before `at` end whole lines, which are passed.
template <class Search>
void passLinesBefore(LinePass& p, int at, int count, const Search& s) {
    if (count == 0) return;
    p.lines += count;
    p.lineStart = s.lastLineEnd(p.bytes, p.lineStart, at) + 1;
}

// The needle found at `at`, on a line that starts at or after knownStart: with
// digitAfter, the line is passed when no digit follows the needle within the
// line's first 255 characters. Returns where the next line starts, or -1 when
// the search stops before the line.
template <class Search>
int passNeedleLine(LinePass& p, int at, int knownStart, const Search& s) {
    if (!p.digitAfter) return -1;
    int j = s.findStop(p.bytes, at + p.length, p.end);
    if (j >= p.end) return -1;   // the line goes on beyond the buffer
    int next;
    if (p.bytes[j] == '\n') {
        if (s.crMode) return -1;   // an LF alone where lines end with CRs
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
    if (j - knownStart > lineHead && j - (s.lastLineEnd(p.bytes, knownStart, at) + 1) > lineHead) return -1;
    return next;
}

// What a place that needs a closer look asks for: the search goes on past it
// (the CR of a CR LF, another control character, a false start of the
// needle), past a CR that ends its line alone (counted by the caller), past
// the needle's line (which is then passed whole; its line end is counted by
// the caller), or stops there.
enum class Step { goOn, loneLineEnd, passLine, stop };

template <class Search>
Step stepAt(LinePass& p, int at, int knownStart, const Search& s, int& next) {
    char c = p.bytes[at];
    next = at;   // where a stop stops
    if (c == '\n' && s.crMode) {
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
    if (!s.needleAt(p, at)) return Step::goOn;
    int after = passNeedleLine(p, at, knownStart, s);
    if (after < 0) return Step::stop;
    next = after;
    return Step::passLine;
}

// The line end that is not counted (a CR, or in CR mode an LF), a Ctrl-Z, or a
// place where the needle may begin (its further character lying before `end`).
template <class Search>
bool isPlace(const char* at, const char* end, const Probe& probe, const Search& s) {
    if (*at == (s.crMode ? '\n' : '\r') || *at == endOfFileMark) return true;
    return at + probe.span < end && static_cast<char>(at[0] | probe.firstCaseBit) == probe.first &&
           static_cast<char>(at[probe.span] | probe.furtherCaseBit) == probe.further;
}

// Byte by byte from `from` to the first place that stops the search, or to
// the end; the line ends on the way are added to `counted`.
template <class Search>
int skipBytes(LinePass& p, int from, int& knownStart, const Probe& probe, const Search& s, int& counted) {
    const char countedEnd = s.crMode ? '\r' : '\n';
    int i = from;
    while (i < p.end) {
        int next = 0;
        Step step = isPlace(p.bytes + i, p.bytes + p.end, probe, s) ? stepAt(p, i, knownStart, s, next) : Step::goOn;
        if (step == Step::stop) {
            if (next < i) --counted;   // the CR before an LF, counted already
            return next;
        }
        if (step == Step::passLine || step == Step::loneLineEnd) {
            ++counted;   // the line end of the needle's line, or the lone CR
            i = next;
            knownStart = next;
            continue;
        }
        if (p.bytes[i] == countedEnd) {
            // A CR at the end of what is read may be half of a CR LF.
            if (s.crMode && i + 1 >= p.end) return i;
            ++counted;
        }
        ++i;
    }
    return p.end;
}

}  // namespace
}  // namespace linepass
