#include "compile/number_field.h"

namespace {

// One call's working values, beside the shared scan state.
struct Scan {
    ScanState& state;
    int16_t steps;
    char current;
    bool stopped;
    bool stopAtColon;
};

bool beyondLine(const Scan& s) { return s.state.scanPos > s.state.scanLine.size(); }

// One step forward. Past the end of the line `current` means nothing; every
// test looks at the position first.
void advanceScan(Scan& s) {
    ++s.state.scanPos;
    ++s.steps;
    s.current = (s.state.scanPos >= 1 && !beyondLine(s)) ? s.state.scanLine[s.state.scanPos - 1] : '\0';
    s.stopped = s.current == ':' && s.stopAtColon;
}

// The failed call's result, with its reason for whoever asked.
bool fail(ScanFailure* why, ScanFailure reason) {
    if (why) *why = reason;
    return false;
}

}  // namespace

bool scanNumberField(ScanState& scan, char* digits, unsigned char& length, int capacity, int16_t maxDigits,
                     int16_t maxSkip, bool stopAtColon, ScanFailure* why) {
    length = 0;
    LongText collected;
    collected.clear();
    Scan s{scan, 0, '\0', false, stopAtColon};

    do advanceScan(s);
    while (!beyondLine(s) && !isDigit(s.current) && !s.stopped && s.steps <= maxSkip);
    // In this order: a digit met on step maxSkip + 1 is not taken.
    if (beyondLine(s)) return fail(why, ScanFailure::LineEnds);
    if (s.stopped) return fail(why, ScanFailure::Colon);
    if (s.steps > maxSkip) return fail(why, ScanFailure::BeyondSkip);

    do {
        collected.append(s.current);
        advanceScan(s);
    } while (!beyondLine(s) && isDigit(s.current) && !s.stopped);

    if (collected.size() > maxDigits || collected.size() > capacity)
        return fail(why, ScanFailure::TooManyDigits);
    std::memcpy(digits, collected.data(), static_cast<size_t>(collected.size()));
    length = static_cast<unsigned char>(collected.size());
    if (why) *why = ScanFailure::None;
    return true;
}

bool scanColumn(ScanState& scan, Text<3>& digits, bool columnAfterColon, ScanFailure* why) {
    int colon = scan.scanPos;   // 0-based: the place right after the row
    bool joins = colon >= 0 && colon + 1 < scan.scanLine.size() && scan.scanLine[colon] == ':' &&
                 isDigit(scan.scanLine[colon + 1]);
    ScanFailure failure = ScanFailure::None;
    bool found = scanNumberField(scan, digits, 3, 11, !(columnAfterColon && joins), &failure);
    if (failure == ScanFailure::Colon && joins) failure = ScanFailure::ColonJoins;
    if (why) *why = failure;
    return found;
}
