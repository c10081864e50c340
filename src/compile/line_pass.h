// Finding, in the bytes read ahead of a text file, the whole lines that cannot
// hold a needle, without cutting the text into lines: the quick way over the
// mass of lines in an error file that are not error lines. The plain pass and
// the choice among the builds are in line_pass.cpp, the vector steps of x86-64
// in line_pass_vectors.cpp, and what they do alike in line_pass_rules.h.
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
    // The needle's first 16 characters for the vector steps, which MS-DOS
    // does not have.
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
    // Told only by the plain pass, left false by the vector steps: no line
    // passed ends with a CR alone; and each of them ends with a CR LF.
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
// an LF, a CR LF or a CR. Every build gives the same results (MS-DOS leaves
// lines that end with a CR alone to the reader): the plain pass, by searches
// for one byte where lines end with LFs and CR LFs and byte by byte where they
// end with a CR alone, and on x86-64 the vector steps of 64 bytes, in lanes of
// 16 (SSE2) or 32 (AVX2).
enum class Steps : unsigned char { plain, sse2, avx2 };
void passPlainLines(LinePass& p, Steps steps);   // only with steps available

// Whether the program carries the build and the processor runs it; the plain
// pass is always there.
bool stepsAvailable(Steps steps);
Steps widestSteps();
// The build that passLinesWithout takes: the widest available, unless the
// tests choose another (one not available gives the widest).
Steps chosenSteps();
void chooseSteps(Steps steps);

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
