// The trace of the error-file scan, for whoever writes unique and lead-in
// strings: a line that silently fails to match is the commonest trouble with
// them. With ZAV_TRACE set and not empty, each line of the error file that holds
// the unique text gets one line on standard error saying whether it became an
// error (its row and column) or why not. Standard output, the exit code and the
// files are the same with and without it.
//
// The lines, each beginning "ZAV trace: " (N is the line's number in the error
// file as it stands after the run, the number that $R gives an error):
//   E:ERRORS.LST, unique text "ERROR", lead-in "PROG.C:"      once, first
//   E:ERRORS.LST cannot be read                                 no line follows
//   line N: error at row 12, column 5
//   line N: error at row 12, no column (a colon before any digit)
//   line N: error at row 4, no column (a colon before any digit; ..L ON takes the column after it)
//            ... (no digit within 11 places) (more than 3 digits) (the line ends)
//   line N: not an error: fewer than 2 characters
//   line N: not an error: no lead-in "PROG.C:"
//   line N: not an error: no digit after the lead-in
//   line N: not an error: row of more than 5 digits
// A trace line is cut at 255 characters.
#pragma once

#include <cstdint>

#include "base/text.h"
#include "compile/number_field.h"
#include "platform/platform.h"

// Decides from ZAV_TRACE whether this scan is traced and, if so, names the
// error file and the two texts. Called once before the error file is read.
void startTrace(const FileName& errorFile, const LongText& uniqueText, const LongText& leadInText);
bool tracing();

// Each of these writes only while tracing.
void traceUnreadable(const FileName& errorFile);
// A line too short to be scanned is traced when it holds the unique text.
void traceShortLine(platform::LineNumber lineNumber, const LongText& rawLine, const LongText& uniqueText);
void traceNoLeadIn(platform::LineNumber lineNumber, const LongText& leadInText);
void traceNoRow(platform::LineNumber lineNumber, ScanFailure why);
// An empty column comes with the reason the column call gave.
void traceError(platform::LineNumber lineNumber, const Text<5>& row, const Text<3>& column, ScanFailure columnWhy);
