// Pulling a run of decimal digits out of an error line under three limits.
#pragma once

#include <cstdint>

#include "driver/text.h"

struct ScanState {
    LongText scanLine;   // the line, upper-cased
    int16_t scanPos;     // 1-based position of the last character consumed
};

extern ScanState scan;

template <int N>
bool scanNumberField(Text<N>& digits, int16_t maxDigits, int16_t maxSkip, bool stopAtColon);

bool scanNumberField(char* digits, unsigned char& length, int16_t maxDigits, int16_t maxSkip,
                     bool stopAtColon);

template <int N>
bool scanNumberField(Text<N>& digits, int16_t maxDigits, int16_t maxSkip, bool stopAtColon) {
    return scanNumberField(digits.chars, digits.length, maxDigits, maxSkip, stopAtColon);
}
