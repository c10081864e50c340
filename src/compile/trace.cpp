/*
 * Writes diagnostic lines telling whether a line of the error file became an error and, if not,
 * why. startTrace reads the environment and sets traceOn, the one flag the functions share; it has
 * to run first, because until then the trace functions write nothing. Each line is built in a
 * local LongText behind a common prefix and handed to the platform in a single call.
 */
#include "compile/trace.h"

#include "platform/platform.h"

namespace {

bool traceOn = false;

void startLine(LongText& line) { line.assign("ZAV trace: "); }

void startNumberedLine(LongText& line, platform::LineNumber lineNumber) {
    startLine(line);
    line.append("line ");
    appendDecimal(line, lineNumber);
    line.append(": ");
}

void appendQuoted(LongText& line, const LongText& text) {
    line.append('"');
    line.append(text);
    line.append('"');
}

void writeLine(const LongText& line) { platform::writeDiagnostic(line.data(), line.size()); }

// Tests traceOn itself, so traceNoRow can call it without a test of its own.
void writeNotAnError(platform::LineNumber lineNumber, const char* why) {
    if (!traceOn) return;
    LongText line;
    startNumberedLine(line, lineNumber);
    line.append("not an error: ");
    line.append(why);
    writeLine(line);
}

// There is no default case, so a compiler that warns about unhandled enumerators can point at a
// new ScanFailure; LineEnds and None share the return after the switch.
const char* columnReason(ScanFailure why) {
    switch (why) {
    case ScanFailure::Colon: return "a colon before any digit";
    case ScanFailure::ColonJoins: return "a colon before any digit; ..L ON takes the column after it";
    case ScanFailure::BeyondSkip: return "no digit within 11 places";
    case ScanFailure::TooManyDigits: return "more than 3 digits";
    case ScanFailure::LineEnds:
    case ScanFailure::None: break;
    }
    return "the line ends";
}

}  // namespace

void startTrace(const FileName& errorFile, const LongText& uniqueText, const LongText& leadInText) {
    LongText value;
    platform::readEnvironment("ZAV_TRACE", value);
    // An empty value turns the trace off, and also clears a flag left on by an earlier call.
    traceOn = !value.empty();
    if (!traceOn) return;
    LongText line;
    startLine(line);
    line.append(errorFile);
    line.append(", unique text ");
    appendQuoted(line, uniqueText);
    line.append(", lead-in ");
    appendQuoted(line, leadInText);
    writeLine(line);
}

bool tracing() { return traceOn; }

void traceUnreadable(const FileName& errorFile) {
    if (!traceOn) return;
    LongText line;
    startLine(line);
    line.append(errorFile);
    line.append(" cannot be read");
    writeLine(line);
}

void traceShortLine(platform::LineNumber lineNumber, const LongText& rawLine, const LongText& uniqueText) {
    if (!traceOn) return;
    LongText upper;
    // The search runs on an upper-cased copy: rawLine stays as it was read, and a line holding
    // "error" is found by the unique text "ERROR".
    upper.assign(rawLine);
    upcaseInPlace(upper);
    if (upper.find(uniqueText) < 0) return;
    writeNotAnError(lineNumber, "fewer than 2 characters");
}

void traceNoLeadIn(platform::LineNumber lineNumber, const LongText& leadInText) {
    if (!traceOn) return;
    LongText line;
    startNumberedLine(line, lineNumber);
    line.append("not an error: no lead-in ");
    appendQuoted(line, leadInText);
    writeLine(line);
}

// The row call looks without limit and without the colon stop, so only two
// reasons can come of it.
void traceNoRow(platform::LineNumber lineNumber, ScanFailure why) {
    writeNotAnError(lineNumber, why == ScanFailure::TooManyDigits ? "row of more than 5 digits"
                                                                  : "no digit after the lead-in");
}

void traceError(platform::LineNumber lineNumber, const Text<5>& row, const Text<3>& column, ScanFailure columnWhy) {
    if (!traceOn) return;
    LongText line;
    startNumberedLine(line, lineNumber);
    line.append("error at row ");
    line.append(row);
    // columnWhy counts only when the column is empty; with column 5 the reason is ignored.
    if (!column.empty()) {
        line.append(", column ");
        line.append(column);
    } else {
        line.append(", no column (");
        line.append(columnReason(columnWhy));
        line.append(")");
    }
    writeLine(line);
}
