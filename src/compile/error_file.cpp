#include "compile/error_file.h"

#include "compile/compiler_run.h"
#include "compile/expand.h"
#include "compile/line_scan.h"
#include "compile/scanner.h"
#include "compile/trace.h"
#include "core/config_block.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "platform/platform.h"

namespace {

// Static, not on the stack: each carries a large buffer.
platform::TextFile errorFile;
platform::TextFile errorCopy;
platform::TextFile macroSource;

// The state of one call.
struct Processing {
    LongText rawLine;
    ScanState scan;      // rawLine upper-cased, and where its scan stands
    Text<5> rowDigits;
    Text<3> colDigits;
    // 32 bits, so that line numbers beyond 32767 are counted right and the
    // error count cannot wrap round into the range that gets jump macros again.
    uint32_t errorCount;
    uint32_t lineCount;
    uint32_t errorLimit;
    bool tenthKeyIsZero;
    bool macroSourceOpen;
    bool plainLineCopied;
    int copiedTo;
};

// Without a unique string the source file's name and extension serve; without
// a lead-in the unique text does.
void setRecognitionTexts(const ExtensionEntry& entry) {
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
    expandTemplate(runState.uniqueText);
    expandTemplate(runState.leadInText);
    upcaseInPlace(runState.uniqueText);
    upcaseInPlace(runState.leadInText);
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
    writeCopy(p.rawLine.data(), p.rawLine.size());
    // Only the first 255 characters are scanned, but the copy that replaces
    // the error file keeps every line whole.
    platform::copyRestOfLine(errorFile, errorCopy);
    platform::writeLineEnd(errorCopy);
    p.plainLineCopied = true;
}

void writeMacroTemplate(const MacroTemplate& macro) {
    const LongText* lines[2] = {&macro.firstLine, &macro.secondLine};
    for (const LongText* line : lines) {
        LongText work;
        work.assign(*line);
        expandTemplate(work);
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
        if (config.batchMode) writeMacroTemplate(config.startupMacro);
        if (config.writeErrorCopy) {
            writeMacroTemplate(config.nextErrorMacro);
            writeMacroTemplate(config.prevErrorMacro);
        }
    }
    writeMacroTemplate(config.jumpMacro);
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
    if (p.scan.scanLine.find(runState.uniqueText) < 0) return copyLineUnchanged(p);
    int leadIn = p.scan.scanLine.find(runState.leadInText);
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
    bool columnFound = scanNumberField(p.scan, p.colDigits, 3, 11, true, &why);
    if (config.writeErrorCopy) annotateColumn(p, columnFound);
    // After the copy's head line, so that the number is the one $R gives.
    traceError(p.lineCount, p.rowDigits, p.colDigits, why);
    if (p.errorCount <= p.errorLimit) writeJumpMacro(p);
}

// Reads the error file line by line; true when it ended at the end of the file
// with no file operation failed on the way.
bool scanErrorFile(Processing& p, bool readOk) {
    // An error line holds the lead-in with a digit after it, or at least the
    // unique text: lines that cannot are passed in bulk.
    const LongText& needle = runState.leadInText.empty() ? runState.uniqueText : runState.leadInText;
    const bool digitAfter = !runState.leadInText.empty();
    while (readOk && !platform::endOfText(errorFile) &&
           (config.writeErrorCopy || p.errorCount < p.errorLimit)) {
        // The trace must see every line that holds the unique text.
        int passed = 0;
        if (!tracing())
            passed = passLinesWithout(errorFile, needle, digitAfter, config.writeErrorCopy ? &errorCopy : nullptr);
        if (passed > 0) {
            p.lineCount += static_cast<uint32_t>(passed);
            if (config.writeErrorCopy) p.plainLineCopied = true;
            readOk = !platform::takeIoFailure();
            continue;
        }
        platform::readLine(errorFile, p.rawLine);
        ++p.lineCount;
        // Catches this read and any creation or write since the last read.
        readOk = !platform::takeIoFailure();
        if (!readOk) continue;
        processLine(p);
    }
    // A failure of the writes for the last line shows only now.
    return readOk && !platform::takeIoFailure();
}

// The copy takes the error file's place only when it is whole: a copy cut short
// by a failure would lose the rest of the compiler's messages.
void finishCopy(bool scanClean) {
    platform::takeIoFailure();   // failures of the other closes do not concern the copy
    platform::closeText(errorCopy);
    bool copyWhole = scanClean && !platform::takeIoFailure();
    if (!copyWhole) {
        platform::deleteFile(runState.errorCopyFileName);
        return;
    }
    // One step instead of deleting the error file and renaming the copy: the
    // error file is never missing, even when the rename fails.
    platform::replaceFile(runState.errorCopyFileName, config.errorFileName);
    // Where it failed, the copy is not left lying about.
    if (platform::takeIoFailure()) platform::deleteFile(runState.errorCopyFileName);
}

void buildMacroFile(bool scanClean) {
    platform::closeText(macroSource);
    platform::closeText(errorFile);
    if (config.writeErrorCopy) finishCopy(scanClean);

    runState.commandBuffer.assign(config.macroCompilerCommand);
    platform::InsertedValues inserted;
    if (expandTemplate(runState.commandBuffer, &inserted)) reportCutCommandLine();
    runCommandLine(runState.commandBuffer, &inserted);
    platform::deleteFile(config.tempFileName);

    writeLineEnd();
    reportMessage(MessageKind::Info, "Macro file created for QEdit");
    // Set after the macro compiler ran, whatever came of it.
    runState.exitCode = 1;
}

void leaveMacroFileEmpty() {
    platform::closeText(errorFile);
    if (config.writeErrorCopy) {
        platform::closeText(errorCopy);
        platform::deleteFile(runState.errorCopyFileName);
    }
    // Emptied, so that the editor finds no macros left from an earlier run.
    platform::createText(macroSource, config.macroFileName);
    platform::closeText(macroSource);
    runState.exitCode = 0;
}

bool namesSameFile(const FileName& a, const FileName& b) {
    FileName fullA;
    FileName fullB;
    platform::expandFullPath(a.data(), a.size(), fullA);
    platform::expandFullPath(b.data(), b.size(), fullB);
    return fullA.equals(fullB);
}

}  // namespace

void processErrorFile(int16_t entryIndex) {
    if (entryIndex < 1 || entryIndex > maxExtensions) return;
    setRecognitionTexts(config.extensions[entryIndex - 1]);
    startTrace(config.errorFileName, runState.uniqueText, runState.leadInText);

    // A failure left pending by an earlier step is none of this scan's.
    platform::takeIoFailure();
    platform::openTextForReading(errorFile, config.errorFileName);
    bool readOk = !platform::takeIoFailure();
    if (!readOk) traceUnreadable(config.errorFileName);

    // An error file named like its own copy (E:OUT.$$$) would be emptied by the
    // creation of the copy before a line of it was read: it stays unannotated.
    if (config.writeErrorCopy && namesSameFile(runState.errorCopyFileName, config.errorFileName))
        config.writeErrorCopy = false;

    Processing p;
    p.plainLineCopied = false;
    if (config.writeErrorCopy) platform::createText(errorCopy, runState.errorCopyFileName);
    p.errorCount = 0;
    p.lineCount = 0;
    p.macroSourceOpen = false;
    const LongText& jumpFirst = config.jumpMacro.firstLine;
    p.tenthKeyIsZero = jumpFirst.size() >= 2 && jumpFirst[0] == '@' && jumpFirst[1] == '$';
    p.errorLimit = p.tenthKeyIsZero ? 10 : 12;
    p.copiedTo = 0;
    p.rowDigits.clear();
    p.colDigits.clear();

    bool scanClean = scanErrorFile(p, readOk);
    if (p.macroSourceOpen) buildMacroFile(scanClean);
    else leaveMacroFileEmpty();
    // Failures of the end steps are not reported, and none stays pending.
    platform::takeIoFailure();
}
