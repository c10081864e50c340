#include "compile/error_file.h"

#include "compile/expand.h"
#include "compile/line_pass.h"
#include "compile/number_field.h"
#include "compile/trace.h"
#include "compile/work_files.h"
#include "core/config_block.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "platform/platform.h"

namespace {

// Static, not on the stack: each carries a large buffer.
ZAV_FREED_WHILE_CHILD_RUNS platform::TextFile errorFile;
ZAV_FREED_WHILE_CHILD_RUNS platform::TextFile errorCopy;
ZAV_FREED_WHILE_CHILD_RUNS platform::TextFile macroSource;

// The state of one call.
struct Processing {
    LongText rawLine;
    ScanState scan;      // rawLine upper-cased, and where its scan stands
    Text<5> rowDigits;
    Text<3> colDigits;
    // As wide as a line number, so that neither count wraps: line numbers stay
    // right however long the file, and the error count cannot wrap round into
    // the range that gets jump macros again.
    platform::LineNumber errorCount;
    platform::LineNumber lineCount;
    uint32_t errorLimit;
    bool tenthKeyIsZero;
    bool macroSourceOpen;
    bool plainLineCopied;
    bool leadInIsUnique;
    int copiedTo;
    // The first file an operation failed on, and whether it was being read;
    // the scan ends there and the run reports it.
    const FileName* failedFile;
    bool failedReading;
    // The first text that its $-variables made longer than 255 characters,
    // named as the defaults listing names it; the scan ends there too.
    const char* cutText;
};

// Takes a pending failure as one of `file`'s; false when none was pending.
bool noteFailure(Processing& p, const FileName& file, bool reading) {
    if (!platform::takeIoFailure()) return false;
    if (!p.failedFile) {
        p.failedFile = &file;
        p.failedReading = reading;
    }
    return true;
}

// Without a unique string the source file's name and extension serve; without
// a lead-in the unique text does. Returns the name of the one that its
// $-variables made longer than 255 characters, or nullptr.
const char* setRecognitionTexts(const ExtensionEntry& entry) {
    if (!entry.uniqueString.empty()) {
        runState.uniqueText.assign(entry.uniqueString);
    } else {
        runState.uniqueText.assign(runState.sourceName);
        if (!runState.sourceExt.empty()) {
            runState.uniqueText.append('.');
            runState.uniqueText.append(runState.sourceExt);
        }
    }
    if (!entry.leadInString.empty()) runState.leadInText.assign(entry.leadInString);
    else runState.leadInText.assign(runState.uniqueText);
    // The unique string is named first: the lead-in may be its copy.
    const char* cut = expandTemplate(runState.uniqueText) ? "Unique string" : nullptr;
    if (expandTemplate(runState.leadInText) && !cut) cut = "Lead-in string";
    upcaseInPlace(runState.uniqueText);
    upcaseInPlace(runState.leadInText);
    return cut;
}

void writeCopy(const char* chars, int count) {
    if (count > 0) platform::writeText(errorCopy, chars, count);
}

void writeCopyChar(char c) { platform::writeText(errorCopy, &c, 1); }

// rawLine from 1-based position `from` up to, not including, position `to`.
void writeCopyRange(const LongText& line, int from, int to) {
    if (from < 1) from = 1;
    if (to > line.size() + 1) to = line.size() + 1;
    writeCopy(line.data() + from - 1, to - from);
}

void copyLineUnchanged(Processing& p) {
    if (!config.writeErrorCopy) return;
    // Only the first 255 characters are scanned, but the copy that replaces
    // the error file keeps every line whole.
    platform::copyLineRead(errorFile, p.rawLine, errorCopy);
    p.plainLineCopied = true;
    noteFailure(p, runState.errorCopyFileName, false);
}

// `name` is the macro's, for the Error of a line made too long.
void writeMacroTemplate(Processing& p, const MacroTemplate& macro, const char* name) {
    const LongText* lines[2] = {&macro.firstLine, &macro.secondLine};
    for (const LongText* line : lines) {
        LongText work;
        work.assign(*line);
        if (expandTemplate(work)) {
            p.cutText = name;
            return;
        }
        if (work.empty()) continue;
        platform::writeText(macroSource, work.data(), work.size());
        platform::writeLineEnd(macroSource);
    }
}

// The markers go before the row digits (already found, scan.scanPos just past
// them) and before the column digits; a line without a column gets column 1,
// its marker at column 81 where the line leaves room.
void annotateRow(Processing& p) {
    if (!p.plainLineCopied && p.errorCount == 1) {
        // Keeps a first-line error off the copy's first line; the line numbers
        // of the macros count this head line.
        platform::writeLineEnd(errorCopy);
        ++p.lineCount;
    }
    writeCopy(p.rawLine.data(), p.scan.scanPos - p.rowDigits.size() - 1);
    writeCopyChar(static_cast<char>(config.insertChar));
    writeCopy(p.rowDigits.data(), p.rowDigits.size());
    p.copiedTo = p.scan.scanPos;
}

void annotateColumn(Processing& p, bool columnFound) {
    if (columnFound) {
        writeCopyRange(p.rawLine, p.copiedTo, p.scan.scanPos - p.colDigits.size());
        writeCopyChar(static_cast<char>(config.insertChar));
        writeCopy(p.colDigits.data(), p.colDigits.size());
        p.copiedTo = p.scan.scanPos;
    }
    writeCopyRange(p.rawLine, p.copiedTo, p.rawLine.size() + 1);
    platform::copyRestOfLine(errorFile, errorCopy);
    if (!columnFound) {
        int length = p.rawLine.size();
        if (length + 2 <= 80)
            for (int i = 0; i < 79 - length; ++i) writeCopyChar(' ');
        writeCopyChar(static_cast<char>(config.insertChar));
        writeCopyChar('1');
    }
    platform::writeLineEnd(errorCopy);
    noteFailure(p, runState.errorCopyFileName, false);
}

void setErrorValues(const Processing& p) {
    runState.errorNumberText.clear();
    if (p.errorCount >= 10 && p.tenthKeyIsZero) runState.errorNumberText.assign("0");
    else appendDecimal(runState.errorNumberText, p.errorCount);
    runState.errorRowText.assign(p.rowDigits);
    runState.errorColText.assign(p.colDigits);
    runState.errorLineText.clear();
    appendDecimal(runState.errorLineText, p.lineCount);
}

void writeJumpMacro(Processing& p) {
    setErrorValues(p);
    if (!p.macroSourceOpen) {
        platform::createText(macroSource, config.tempFileName);
        p.macroSourceOpen = true;
        if (config.batchMode) writeMacroTemplate(p, config.startupMacro, startupMacroName);
        if (config.writeErrorCopy) {
            writeMacroTemplate(p, config.nextErrorMacro, nextErrorMacroName);
            writeMacroTemplate(p, config.prevErrorMacro, prevErrorMacroName);
        }
    }
    writeMacroTemplate(p, config.jumpMacro, jumpMacroName);
    noteFailure(p, config.tempFileName, false);
}

// One line read from the error file: copied as it is, or, when it is an error
// line, annotated and given its jump macro.
void processLine(Processing& p) {
    if (p.rawLine.size() < 2) {
        traceShortLine(p.lineCount, p.rawLine, runState.uniqueText);
        return copyLineUnchanged(p);
    }
    p.scan.scanLine.assign(p.rawLine);
    upcaseInPlace(p.scan.scanLine);
    int unique = p.scan.scanLine.find(runState.uniqueText);
    if (unique < 0) return copyLineUnchanged(p);
    // Without a lead-in of its own the entry's lead-in is the unique text.
    int leadIn = p.leadInIsUnique ? unique : p.scan.scanLine.find(runState.leadInText);
    if (leadIn < 0) {
        traceNoLeadIn(p.lineCount, runState.leadInText);
        return copyLineUnchanged(p);
    }

    // The scan starts on the last character of the lead-in (1-based).
    p.scan.scanPos = static_cast<int16_t>(leadIn + runState.leadInText.size());
    ScanFailure why;
    if (!scanNumberField(p.scan, p.rowDigits, 5, 256, false, &why)) {
        traceNoRow(p.lineCount, why);
        return copyLineUnchanged(p);
    }

    ++p.errorCount;
    if (config.writeErrorCopy) annotateRow(p);
    --p.scan.scanPos;   // back onto the last row digit
    bool columnFound = scanColumn(p.scan, p.colDigits, config.columnAfterColon, &why);
    if (config.writeErrorCopy) annotateColumn(p, columnFound);
    // After the copy's head line, so that the number is the one $R gives.
    traceError(p.lineCount, p.rowDigits, p.colDigits, why);
    if (p.errorCount <= p.errorLimit) writeJumpMacro(p);
}

// Reads the error file line by line, until its end, the first failure or an
// interrupt.
void scanErrorFile(Processing& p) {
    // An error line holds the lead-in with a digit after it, or at least the
    // unique text: lines that cannot are passed in bulk.
    const LongText& needle = runState.leadInText.empty() ? runState.uniqueText : runState.leadInText;
    linepass::Plan plan;
    linepass::preparePlan(plan, needle, !runState.leadInText.empty());
    while (!p.failedFile && !p.cutText && platform::interruption() == 0 && !platform::endOfText(errorFile) &&
           (config.writeErrorCopy || p.errorCount < p.errorLimit)) {
        // The trace must see every line that holds the unique text.
        int passed = 0;
        bool wholeLineNext = false;
        if (!tracing())
            passed = passLinesWithout(errorFile, plan, config.writeErrorCopy ? &errorCopy : nullptr, wholeLineNext);
        if (passed > 0) {
            p.lineCount += static_cast<platform::LineNumber>(passed);
            if (config.writeErrorCopy) p.plainLineCopied = true;
            noteFailure(p, runState.errorCopyFileName, false);
            // The line the pass stopped before is read next, without a second
            // look of the pass at it; one that the end of what is read ahead
            // cuts is passed with the lines after it, once they are read.
            if (!wholeLineNext || p.failedFile) continue;
        }
        platform::readLine(errorFile, p.rawLine);
        ++p.lineCount;
        // Catches this read and a failed look for the end before it.
        if (noteFailure(p, config.errorFileName, true)) break;
        processLine(p);
    }
}

// The copy is not kept: what it has not written yet stays unwritten.
void closeAll(Processing& p) {
    if (p.macroSourceOpen) platform::closeText(macroSource);
    platform::closeText(errorFile);
    if (config.writeErrorCopy) platform::abandonText(errorCopy);
}

// Nothing half-made is left: the copy and the macro source go, and the error
// file stays as the compiler wrote it.
void dropWorkFiles(const Processing& p) {
    platform::clearIoFailure();
    if (config.writeErrorCopy) removeWorkFile(runState.errorCopyFileName);
    if (p.macroSourceOpen) removeWorkFile(config.tempFileName);
}

// A file that could not be read or written whole: no macros are built, since
// they would point into a copy that does not take the error file's place.
ErrorFileResult endAfterFailure(Processing& p, const char* what, const char* name, int length) {
    closeAll(p);
    dropWorkFiles(p);
    reportAround(MessageKind::Error, what, name, length, "");
    return ErrorFileResult::Ended;
}

// The first failed file, else the first text that its $-variables made longer
// than 255 characters. Such a text is not used cut short, as a command line
// is not run: a unique or lead-in string would recognise lines that are not
// the compiler's error lines, a macro would do what no one wrote.
ErrorFileResult endAfterFailure(Processing& p) {
    const FileName* name = p.failedFile;
    static constexpr char tooLong[] = " longer than 255 characters, no macros built";
    if (!name) return endAfterFailure(p, p.cutText, tooLong, sizeof tooLong - 1);
    return endAfterFailure(p, p.failedReading ? "Error reading " : "Error writing ", name->data(), name->size());
}

ErrorFileResult endInterrupted(Processing& p) {
    closeAll(p);
    dropWorkFiles(p);
    return ErrorFileResult::Interrupted;
}

// The macro source is complete: the copy, when made, takes the error file's
// place, and the macro compiler may build the macros.
ErrorFileResult finishMacroSource(Processing& p) {
    platform::closeText(macroSource);
    noteFailure(p, config.tempFileName, false);
    // The copy before the error file, from which it may still take lines.
    if (config.writeErrorCopy) {
        platform::closeText(errorCopy);
        noteFailure(p, runState.errorCopyFileName, false);
    }
    platform::closeText(errorFile);
    platform::clearIoFailure();   // a failed close of what was only read loses nothing
    if (p.failedFile) return endAfterFailure(p);
    // The copy takes the error file's place in one step, so that the error file
    // is never missing, and before the macros are built from its line numbers.
    if (config.writeErrorCopy) {
        platform::replaceFile(runState.errorCopyFileName, config.errorFileName);
        bool replaced = !platform::takeIoFailure();
        // What stayed in the place the error file stepped aside to is named.
        if (const FileName* aside = errorFileAside()) removeWorkFile(*aside);
        if (!replaced)
            return endAfterFailure(p, "Error putting the annotated copy in the place of ", config.errorFileName.data(),
                                   config.errorFileName.size());
    }
    return ErrorFileResult::MacroSourceWritten;
}

}  // namespace

void emptyMacroFile() {
    platform::createText(macroSource, config.macroFileName);
    platform::closeText(macroSource);
    if (platform::takeIoFailure()) reportAround(MessageKind::Error, "Error writing ", config.macroFileName, "");
}

ErrorFileResult processErrorFile(int16_t entryIndex) {
    if (entryIndex < 1 || entryIndex > maxExtensions) return ErrorFileResult::Ended;
    Processing p;
    p.cutText = setRecognitionTexts(config.extensions[entryIndex - 1]);
    startTrace(config.errorFileName, runState.uniqueText, runState.leadInText);

    // No failure is pending here: each step before the scan takes those of its
    // own files (the macro file emptied, the old error file removed, the new
    // one made the user's alone, the removal of one the command left as it
    // was), so that what the open leaves pending is the error file's.
    platform::openTextForReading(errorFile, config.errorFileName, platform::TextRules::Host);
    bool readable = !platform::takeIoFailure();
    if (!readable) traceUnreadable(config.errorFileName);

    p.failedFile = nullptr;
    p.failedReading = false;
    p.plainLineCopied = false;
    p.macroSourceOpen = false;
    p.leadInIsUnique = runState.leadInText.equals(runState.uniqueText);
    if (config.writeErrorCopy) {
        // The lines before the first error line are written only once it is
        // found, from the error file as it stands.
        platform::createCopyOf(errorCopy, runState.errorCopyFileName, errorFile);
        // Without the copy a run with errors would end as one without.
        if (noteFailure(p, runState.errorCopyFileName, false)) return endAfterFailure(p);
    }
    p.errorCount = 0;
    p.lineCount = 0;
    const LongText& jumpFirst = config.jumpMacro.firstLine;
    p.tenthKeyIsZero = jumpFirst.size() >= 2 && jumpFirst[0] == '@' && jumpFirst[1] == '$';
    p.errorLimit = p.tenthKeyIsZero ? 10 : 12;
    p.copiedTo = 0;
    p.rowDigits.clear();
    p.colDigits.clear();

    // An error file that is there but cannot be read is no error file without
    // error lines; one that is not there is (the compiler wrote none).
    if (!readable && platform::entryExists(config.errorFileName, platform::attrFilesOnly)) {
        p.failedFile = &config.errorFileName;
        p.failedReading = true;
    }
    if (readable) scanErrorFile(p);
    if (platform::interruption() != 0) return endInterrupted(p);
    if (p.failedFile || p.cutText) return endAfterFailure(p);
    if (p.macroSourceOpen) return finishMacroSource(p);
    closeAll(p);
    platform::clearIoFailure();
    if (config.writeErrorCopy) removeWorkFile(runState.errorCopyFileName);
    runState.exitCode = 0;
    return ErrorFileResult::NoErrorLines;
}
