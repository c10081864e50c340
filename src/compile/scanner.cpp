#include "compile/scanner.h"

ScanState scan;

namespace {

struct Scan {
    int16_t steps;
    char current;
    bool stopped;
    bool stopAtColon;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool beyondLine() { return scan.scanPos > scan.scanLine.size(); }

// One step forward. Past the end of the line `current` means nothing; every
// test looks at the position first.
void advanceScan(Scan& s) {
    ++scan.scanPos;
    ++s.steps;
    s.current = (scan.scanPos >= 1 && !beyondLine()) ? scan.scanLine[scan.scanPos - 1] : '\0';
    s.stopped = s.current == ':' && s.stopAtColon;
}

// The failed call's result, with its reason for whoever asked.
bool fail(ScanFailure* why, ScanFailure reason) {
    if (why) *why = reason;
    return false;
}

}  // namespace

bool scanNumberField(char* digits, unsigned char& length, int capacity, int16_t maxDigits,
                     int16_t maxSkip, bool stopAtColon, ScanFailure* why) {
    length = 0;
    LongText collected;
    collected.clear();
    Scan s{0, '\0', false, stopAtColon};

    do advanceScan(s);
    while (!beyondLine() && !isDigit(s.current) && !s.stopped && s.steps <= maxSkip);
    // In this order: a digit met on step maxSkip + 1 is not taken.
    if (beyondLine()) return fail(why, ScanFailure::LineEnds);
    if (s.stopped) return fail(why, ScanFailure::Colon);
    if (s.steps > maxSkip) return fail(why, ScanFailure::BeyondSkip);

    do {
        collected.append(s.current);
        advanceScan(s);
    } while (!beyondLine() && isDigit(s.current) && !s.stopped);

    if (collected.size() > maxDigits || collected.size() > capacity)
        return fail(why, ScanFailure::TooManyDigits);
    std::memcpy(digits, collected.data(), static_cast<size_t>(collected.size()));
    length = static_cast<unsigned char>(collected.size());
    if (why) *why = ScanFailure::None;
    return true;
}
