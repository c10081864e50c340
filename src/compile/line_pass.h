// Finding, in the bytes read ahead of a text file, the whole lines that cannot
// hold a needle, without cutting the text into lines: the quick way over the
// mass of lines in an error file that are not error lines.
#pragma once

#include "base/text.h"
#include "platform/platform.h"

namespace linepass {

// Two of the needle's characters, its first and one further on (see
// probeFor), with the bit that tells the cases of a letter apart, and the
// needle's first 16 characters in the same form: what the searches look for,
// worked out once for a whole scan.
struct Plan {
    const char* needle;
    int length;
    bool digitAfter;
    bool usable;   // the needle is not empty and holds no CR, LF or Ctrl-Z
    char first;
    char firstCaseBit;
    char further;
    char furtherCaseBit;
    int span;   // from the first character to the further one
#ifndef ZAV_MSDOS
    // The whole needle in one step, where the pass has vectors.
    alignas(16) char caseBits[16];
    alignas(16) char bytes[16];
#endif
};

struct LinePass {
    const char* bytes;
    int end;             // end of the buffered text
    const char* needle;  // upper case; a to z compared blind to case; no CR, LF or Ctrl-Z
    int length;          // at least 1
    bool digitAfter;     // a line that holds the needle matters only with a digit after it
    int lineStart;       // in: where to begin, a line's start; out: the first line not passed
    int lines;           // out: lines passed
    bool carriageReturns;   // out: some line passed ends with CR LF or a CR alone
    // Told only by the pass without vectors, left false by the others: no
    // line passed ends with a CR alone; and each of them ends with a CR LF.
    bool noLoneCrs;
    bool noBareLfs;
    const Plan* plan;   // the needle's, worked out before (preparePlan)
};

// Works out the plan for the needle (upper case), which must outlive it.
void preparePlan(Plan& plan, const LongText& needle, bool digitAfter);

// Passes the whole lines from lineStart that cannot hold the needle among their
// first 255 characters (with digitAfter: that hold no digit after its first
// occurrence there). Stops before the first line that may, before a line with a
// Ctrl-Z, and before the last line when the buffer does not hold its end (a CR
// at the buffer's end may be half of a CR LF). So every line passed ends with
// an LF, a CR LF or a CR. In steps of 16 bytes (without vectors by searches for
// one byte, or byte by byte where lines end with a CR alone), and in steps of
// 32 where the processor has AVX2 and the program carries that build; the
// plain pass of a host without vectors is built for the tests under a name of
// its own. Every build gives the same results (MS-DOS leaves lines that end
// with a CR alone to the reader).
void passPlainLinesNarrow(LinePass& p);
bool wideStepsAvailable();
void passPlainLinesWide(LinePass& p);       // only where wideStepsAvailable()
void passPlainLinesPortable(LinePass& p);   // linked into the tests only

}  // namespace linepass

// Passes, from the read position, over the whole read-ahead lines that cannot
// hold `needle` (upper case; a to z compared blind to case) among their first
// 255 characters, or, with digitAfter, that hold no digit after its first
// occurrence there; each line passed is written to `copy`, when given, as read
// and with its line end. Stops before the first line it cannot pass and
// returns the number of lines passed: 0 tells the caller to read the next line
// as usual. Only a speed-up: reading every line gives the same result.
int passLinesWithout(platform::TextFile& file, const LongText& needle, bool digitAfter, platform::TextFile* copy);
// The same with the needle's plan worked out before, for a scan that passes
// lines again and again; `wholeLineNext` tells whether what is read ahead
// holds the line it stopped before whole, or as much of it as a line read
// holds (so that a second pass would stop there again).
int passLinesWithout(platform::TextFile& file, const linepass::Plan& plan, platform::TextFile* copy,
                     bool& wholeLineNext);
