#include "compile/number_field.h"

namespace {

// The character at 1-based position `pos`; outside the line it means nothing,
// and every test looks at the position first.
char charAt(const LongText& line, int pos) { return pos >= 1 && pos <= line.size() ? line[pos - 1] : '\0'; }

// The failed call's result, with its reason for whoever asked.
bool fail(ScanFailure* why, ScanFailure reason) {
    if (why) *why = reason;
    return false;
}

}  // namespace

bool scanNumberField(ScanState& scan, char* digits, unsigned char& length, int capacity, int16_t maxDigits,
                     int16_t maxSkip, bool stopAtColon, ScanFailure* why) {
    length = 0;
    const LongText& line = scan.scanLine;
    int pos = scan.scanPos;
    int steps = 0;
    char current;
    bool stopped;
    do {
        ++pos;
        ++steps;
        current = charAt(line, pos);
        stopped = current == ':' && stopAtColon;
    } while (pos <= line.size() && !isDigit(current) && !stopped && steps <= maxSkip);
    scan.scanPos = static_cast<int16_t>(pos);
    // In this order: a digit met on step maxSkip + 1 is not taken.
    if (pos > line.size()) return fail(why, ScanFailure::LineEnds);
    if (stopped) return fail(why, ScanFailure::Colon);
    if (steps > maxSkip) return fail(why, ScanFailure::BeyondSkip);

    // The run of digits, read in place; the position ends on the character
    // after it.
    int first = pos;
    do ++pos;
    while (pos <= line.size() && isDigit(line[pos - 1]));
    scan.scanPos = static_cast<int16_t>(pos);
    int count = pos - first;
    if (count > maxDigits || count > capacity) return fail(why, ScanFailure::TooManyDigits);
    std::memcpy(digits, line.data() + first - 1, static_cast<size_t>(count));
    length = static_cast<unsigned char>(count);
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
