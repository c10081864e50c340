// Pulling a run of decimal digits out of an error line under three limits: how
// far to look for the first digit, how many digits the run may have, and
// whether a colon ends the search.
#pragma once

#include <cstdint>

#include "driver/text.h"

struct ScanState {
    LongText scanLine;   // the line, upper-cased
    int16_t scanPos;     // 1-based position of the last character consumed
};

extern ScanState scan;

// Looks at the characters after scan.scanPos for the first digit (within
// maxSkip of them, and before any colon when stopAtColon is on) and takes the
// unbroken run of digits from there. True when that run has 1 to maxDigits
// characters (and fits the digits text); the digits text then holds it and
// scan.scanPos stands on the first character after it. False leaves the digits
// text empty.
bool scanNumberField(char* digits, unsigned char& length, int capacity, int16_t maxDigits,
                     int16_t maxSkip, bool stopAtColon);

template <int N>
bool scanNumberField(Text<N>& digits, int16_t maxDigits, int16_t maxSkip, bool stopAtColon) {
    return scanNumberField(digits.chars, digits.length, N, maxDigits, maxSkip, stopAtColon);
}
