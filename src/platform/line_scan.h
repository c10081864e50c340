// Finding, in a text file's buffer, the whole lines that cannot hold a needle,
// without cutting the text into lines: the quick way over the mass of lines
// that are not error lines. Used only by the portable text files.
#pragma once

namespace platform::linescan {

struct LinePass {
    const char* bytes;
    int end;             // end of the buffered text
    const char* needle;  // upper case; a to z compared blind to case; no CR, LF or Ctrl-Z
    int length;          // at least 1
    bool digitAfter;     // a line that holds the needle matters only with a digit after it
    int lineStart;       // in: where to begin, a line's start; out: the first line not passed
    int lines;           // out: lines passed
    bool carriageReturns;   // out: some line passed ends with CR LF
};

// Passes the whole lines from lineStart that cannot hold the needle among their
// first 255 characters (with digitAfter: that hold no digit after its first
// occurrence there). Stops before the first line that may, before a line with a
// Ctrl-Z or a CR that is not the first half of a CR LF, and before the last
// line when the buffer does not hold its end. So every line passed ends with an
// LF or a CR LF. Takes the widest steps the processor offers.
void passPlainLines(LinePass& p);

// The same pass in steps of 16 bytes (or of one, without vectors), and in steps
// of 32 where the processor has AVX2 and the program carries that build: the
// two give the same results.
void passPlainLinesNarrow(LinePass& p);
bool wideScanAvailable();
void passPlainLinesWide(LinePass& p);   // only where wideScanAvailable()

}  // namespace platform::linescan
