// Pulling a run of decimal digits out of an error line under three limits: how
// far to look for the first digit, how many digits the run may have, and
// whether a colon ends the search.
#pragma once

#include <cstdint>

#include "base/text.h"

// The line being scanned and where the scan stands; the caller fills it, and
// each call moves the position on.
struct ScanState {
    LongText scanLine;   // the line, upper-cased
    int16_t scanPos;     // 1-based position of the last character consumed
};

// Why a call found no digit run, for the trace of the error-file scan.
enum class ScanFailure : unsigned char {
    None,            // the call succeeded
    LineEnds,        // the line ends before a digit
    Colon,           // a colon comes before the first digit (colon stop on)
    BeyondSkip,      // the first digit lies beyond maxSkip places
    TooManyDigits,   // the run is longer than maxDigits (or the digits text)
    ColonJoins,      // a colon joins row and column ("prog.c:4:40:"), and
                     // columns after a colon are off
};

// Looks at the characters of the line after scan.scanPos for the first digit (within
// maxSkip of them, and before any colon when stopAtColon is on) and takes the
// unbroken run of digits from there. True when that run has 1 to maxDigits
// characters (and fits the digits text); the digits text then holds it and
// scan.scanPos stands on the first character after it. False leaves the digits
// text empty. When `why` is given, it receives the reason (None on true).
bool scanNumberField(ScanState& scan, char* digits, unsigned char& length, int capacity, int16_t maxDigits,
                     int16_t maxSkip, bool stopAtColon, ScanFailure* why = nullptr);

template <int N>
bool scanNumberField(ScanState& scan, Text<N>& digits, int16_t maxDigits, int16_t maxSkip, bool stopAtColon,
                     ScanFailure* why = nullptr) {
    return scanNumberField(scan, digits.chars, digits.length, N, maxDigits, maxSkip, stopAtColon, why);
}

// The column call, with scan.scanPos on the last digit of the row: a run of at
// most 3 digits whose first lies within the 11 places after the row, with no
// colon before it; but with columnAfterColon on, a colon right after the row
// that is directly followed by a digit gives the column ("prog.c:4:40:" is
// column 40). Fails with ColonJoins where columnAfterColon is off and the
// colon would have given one.
bool scanColumn(ScanState& scan, Text<3>& digits, bool columnAfterColon, ScanFailure* why = nullptr);
