#include "config/config_reader.h"

#include "config/config_values.h"
#include "core/config_block.h"
#include "core/locator.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "platform/platform.h"

namespace {

// The reading in progress; it lives for one call of readConfigFile.
struct ConfigReading {
    platform::TextFile file;
    FileName foundName;     // where the file was found; the messages name it
    bool readingOk;         // no file operation of the reading has failed
    LongText configLine;    // the line just read; after its head is taken, the value
    Text<4> commandToken;   // the line's token, upper-cased
    uint32_t lineNumber;    // of the line just read, from 1
    bool lineCut;           // the line just read went on past 255 characters
};

// Static, not on the stack: the file carries a large buffer.
ZAV_FREED_WHILE_CHILD_RUNS ConfigReading reading;

void reportWithToken(const ConfigReading& r, const char* before, const char* after) {
    reportAround(MessageKind::Warning, before, r.commandToken, after);
}

// Nothing is cut in silence: what goes on past its field is named by the line.
void reportCut(const ConfigReading& r, const char* what, int capacity) {
    LongText message;
    message.assign("Line ");
    appendDecimal(message, r.lineNumber);
    message.append(" of ");
    message.append(r.foundName);
    message.append(": ");
    message.append(what);
    message.append(" longer than ");
    appendDecimal(message, static_cast<uint32_t>(capacity));
    message.append(" characters, cut");
    reportMessage(MessageKind::Warning, message);
}

// A value stored into a field of the block, cut to the field as it must be.
template <int N>
void storeValue(const ConfigReading& r, Text<N>& field) {
    if (r.configLine.size() > N) reportCut(r, "value", N);
    field.assign(r.configLine);
}

// Reads the next line of the file, counted; true when it could be read.
bool readNextLine(ConfigReading& r) {
    platform::readLine(r.file, r.configLine);
    ++r.lineNumber;
    r.lineCut = platform::lineWasCut(r.file);
    return !platform::takeIoFailure();
}

void reportAboutFile(const ConfigReading& r, const char* text) {
    reportAround(MessageKind::Error, text, r.foundName, "");
}

// The macro rule: the value is the first line; a first line ending in "&"
// takes the next line of the file as its second.
void readMacro(ConfigReading& r, MacroTemplate& macro) {
    macro.firstLine.assign(r.configLine);
    if (macro.firstLine.empty() || macro.firstLine.last() != '&') {
        macro.secondLine.clear();
        return;
    }
    r.configLine.clear();
    bool read = platform::endOfText(r.file) ? !platform::takeIoFailure() : readNextLine(r);
    if (!read) {
        r.readingOk = false;
        reportMessage(MessageKind::Error, "Improper macro continuation line");
        return;
    }
    if (r.lineCut) reportCut(r, "line", LongText::capacity);
    stripLeadingBlanks(r.configLine);
    if (!r.configLine.empty() && r.configLine[0] == '.') {
        reportMessage(MessageKind::Error, "Improper macro continuation line");
        return;
    }
    macro.secondLine.assign(r.configLine);
}

bool beginsWithO(const LongText& value) { return !value.empty() && upcaseChar(value[0]) == 'O'; }

void carryOutCommand(ConfigReading& r, char letter) {
    switch (letter) {
    case 'B':
    case 'S':
        readOnOff(config.batchMode, r.configLine);
        if (!beginsWithO(r.configLine)) readMacro(r, config.startupMacro);
        return;
    case 'C':
        storeValue(r, config.macroCompilerCommand);
        return;
    case 'G':
        readOnOff(config.guessExtension, r.configLine);
        return;
    case 'I':
        readInsertChar(config.insertChar, r.configLine);
        return;
    case 'L':
        readOnOff(config.columnAfterColon, r.configLine);
        return;
    case 'M':
        storeValue(r, config.macroFileName);
        return;
    case 'N':
        readMacro(r, config.nextErrorMacro);
        return;
    case 'O':
        storeValue(r, config.errorFileName);
        return;
    case 'P':
        readMacro(r, config.prevErrorMacro);
        return;
    case 'Q':
        readOnOff(config.createMacro, r.configLine);
        if (!beginsWithO(r.configLine)) readMacro(r, config.jumpMacro);
        return;
    case 'T':
        storeValue(r, config.tempFileName);
        return;
    case 'W':
        readOnOff(config.writeErrorCopy, r.configLine);
        return;
    }
    reportAround(MessageKind::Warning, "Unknown configuration command \"..", &letter, 1, "\" ignored");
}

void storeExtension(ConfigReading& r) {
    int count = config.extensionCount;
    if (count >= maxExtensions) {
        reportWithToken(r, "Extension table full, extension \"", "\" ignored");
        return;
    }
    // The table was emptied before the first line, so only this file's rows compare.
    if (lookupExtension(r.commandToken) != 0) {
        reportWithToken(r, "Duplicate definition for \"", "\" ignored");
        return;
    }
    config.extensionCount = count + 1;
    ExtensionEntry& entry = config.extensions[count];
    LongText field;
    entry.extension.assign(r.commandToken);
    if (readField(r.configLine, 64, r.foundName, field)) reportCut(r, "command line", 64);
    entry.commandLine.assign(field);
    if (readField(r.configLine, 16, r.foundName, field)) reportCut(r, "unique string", 16);
    entry.uniqueString.assign(field);
    if (readField(r.configLine, 16, r.foundName, field)) reportCut(r, "lead-in string", 16);
    entry.leadInString.assign(field);
}

// Splits the line into its command token (at most 4 characters after the dot,
// ended only by a blank) and its value, which stays in r.configLine.
void takeLineHead(ConfigReading& r) {
    int end = 1;
    while (end < r.configLine.size() && end < 5 && r.configLine[end] != ' ') ++end;
    r.commandToken.assign(r.configLine.data() + 1, end - 1);
    upcaseInPlace(r.commandToken);
    r.configLine.removeFront(r.commandToken.size() + 2);
    stripLeadingBlanks(r.configLine);
}

void processLine(ConfigReading& r) {
    if (r.configLine.size() <= 5 || r.configLine[0] != '.') return;
    if (r.lineCut) reportCut(r, "line", LongText::capacity);
    takeLineHead(r);
    if (!r.commandToken.empty() && r.commandToken[0] == '.') {
        if (r.commandToken.size() == 1) return;
        char letter = r.commandToken[1];
        if (letter < '1' || letter > '9') {
            carryOutCommand(r, letter);
            return;
        }
        r.commandToken[0] = '/';
    }
    storeExtension(r);
}

void readLines(ConfigReading& r) {
    while (r.readingOk && !platform::endOfText(r.file)) {
        if (!readNextLine(r)) {
            r.readingOk = false;
            return;
        }
        processLine(r);
    }
    // Looking for the end may itself have read, and failed.
    if (platform::takeIoFailure()) r.readingOk = false;
}

void readFile(ConfigReading& r) {
    if (!findProgramFile(runState.configFileName, r.foundName)) {
        r.readingOk = false;
        reportNotFound(runState.configFileName);
        return;
    }
    // The rest of the run knows the file read, so as not to write over it.
    runState.configFileName.assign(r.foundName);
    platform::clearIoFailure();
    platform::openTextForReading(r.file, r.foundName, platform::TextRules::Dos);
    r.readingOk = !platform::takeIoFailure();
    if (r.readingOk) reportAround(MessageKind::Info, "Reading configuration from ", r.foundName, "");
    config.extensionCount = 0;
    r.lineNumber = 0;
    if (r.readingOk) {
        readLines(r);
        platform::closeText(r.file);
        platform::clearIoFailure();
    }
    if (!r.readingOk)
        reportAboutFile(r, "Error reading ");
    else if (config.extensionCount == 0)
        reportAboutFile(r, "No extensions found in ");
    r.readingOk = r.readingOk && config.extensionCount > 0;
}

}  // namespace

bool readConfigFile() {
    ConfigReading& r = reading;
    r.readingOk = true;
    RunMode mode = runState.runMode;
    if (mode == RunMode::CompileWithConfig || mode == RunMode::Configure) readFile(r);
    if (mode != RunMode::Configure) resolveWorkFiles();
    return r.readingOk;
}
