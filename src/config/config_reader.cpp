#include "config/config_reader.h"

#include "core/config_block.h"
#include "config/config_values.h"
#include "core/locator.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "platform/platform.h"

namespace {

// The reading in progress; it lives for one call of readConfigFile.
platform::TextFile configFile;
FileName foundName;
bool readingOk;
LongText configLine;
Text<4> commandToken;

void reportWithToken(const char* before, const char* after) {
    LongText message;
    message.assign(before);
    message.append(commandToken);
    message.append(after);
    reportMessage(MessageKind::Warning, message);
}

void reportAboutFile(const char* text) {
    LongText message;
    message.assign(text);
    message.append(foundName);
    reportMessage(MessageKind::Error, message);
}

// The macro rule: the value is the first line; a first line ending in "&"
// takes the next line of the file as its second.
void readMacro(MacroTemplate& macro) {
    macro.firstLine.assign(configLine);
    if (macro.firstLine.empty() || macro.firstLine.last() != '&') {
        macro.secondLine.clear();
        return;
    }
    configLine.clear();
    if (!platform::endOfText(configFile)) platform::readLine(configFile, configLine);
    if (platform::takeIoFailure()) {
        readingOk = false;
        reportMessage(MessageKind::Error, "Improper macro continuation line");
        return;
    }
    stripLeadingBlanks(configLine);
    if (!configLine.empty() && configLine[0] == '.') {
        reportMessage(MessageKind::Error, "Improper macro continuation line");
        return;
    }
    macro.secondLine.assign(configLine);
}

bool beginsWithO(const LongText& value) { return !value.empty() && upcaseChar(value[0]) == 'O'; }

void carryOutCommand(char letter) {
    switch (letter) {
    case 'B':
    case 'S':
        readOnOff(config.batchMode, configLine);
        if (!beginsWithO(configLine)) readMacro(config.startupMacro);
        return;
    case 'C':
        config.macroCompilerCommand.assign(configLine);
        return;
    case 'G':
        readOnOff(config.guessExtension, configLine);
        return;
    case 'I':
        readInsertChar(config.insertChar, configLine);
        return;
    case 'M':
        config.macroFileName.assign(configLine);
        return;
    case 'N':
        readMacro(config.nextErrorMacro);
        return;
    case 'O':
        config.errorFileName.assign(configLine);
        return;
    case 'P':
        readMacro(config.prevErrorMacro);
        return;
    case 'Q':
        readOnOff(config.createMacro, configLine);
        if (!beginsWithO(configLine)) readMacro(config.jumpMacro);
        return;
    case 'T':
        config.tempFileName.assign(configLine);
        return;
    case 'W':
        readOnOff(config.writeErrorCopy, configLine);
        return;
    }
    LongText message;
    message.assign("Unknown configuration command \"..");
    message.append(letter);
    message.append("\" ignored");
    reportMessage(MessageKind::Warning, message);
}

void storeExtension() {
    int count = config.extensionCount;
    if (count >= maxExtensions) {
        reportWithToken("Extension table full, extension \"", "\" ignored");
        return;
    }
    // The table was emptied before the first line, so only this file's rows compare.
    if (lookupExtension(commandToken) != 0) {
        reportWithToken("Duplicate definition for \"", "\" ignored");
        return;
    }
    config.extensionCount = count + 1;
    ExtensionEntry& entry = config.extensions[count];
    LongText field;
    entry.extension.assign(commandToken);
    readField(configLine, 64, foundName, field);
    entry.commandLine.assign(field);
    readField(configLine, 16, foundName, field);
    entry.uniqueString.assign(field);
    readField(configLine, 16, foundName, field);
    entry.leadInString.assign(field);
}

// Splits the line into its command token (at most 4 characters after the dot,
// ended only by a blank) and its value, which stays in configLine.
void takeLineHead() {
    int end = 1;
    while (end < configLine.size() && end < 5 && configLine[end] != ' ') ++end;
    commandToken.assign(configLine.data() + 1, end - 1);
    upcaseInPlace(commandToken);
    configLine.removeFront(commandToken.size() + 2);
    stripLeadingBlanks(configLine);
}

void processLine() {
    if (configLine.size() <= 5 || configLine[0] != '.') return;
    takeLineHead();
    if (!commandToken.empty() && commandToken[0] == '.') {
        if (commandToken.size() == 1) return;
        char letter = commandToken[1];
        if (letter < '1' || letter > '9') {
            carryOutCommand(letter);
            return;
        }
        commandToken[0] = '/';
    }
    storeExtension();
}

void readLines() {
    while (readingOk && !platform::endOfText(configFile)) {
        platform::readLine(configFile, configLine);
        if (platform::takeIoFailure()) {
            readingOk = false;
            return;
        }
        processLine();
    }
    // Looking for the end may itself have read, and failed.
    if (platform::takeIoFailure()) readingOk = false;
}

void readFile() {
    if (!findProgramFile(runState.configFileName, foundName)) {
        readingOk = false;
        reportNotFound(runState.configFileName);
        return;
    }
    platform::takeIoFailure();
    platform::openTextForReading(configFile, foundName);
    readingOk = !platform::takeIoFailure();
    if (readingOk) {
        LongText message;
        message.assign("Reading configuration from ");
        message.append(foundName);
        reportMessage(MessageKind::Info, message);
    }
    config.extensionCount = 0;
    if (readingOk) {
        readLines();
        platform::closeText(configFile);
        platform::takeIoFailure();
    }
    if (!readingOk)
        reportAboutFile("Error reading ");
    else if (config.extensionCount == 0)
        reportAboutFile("No extensions found in ");
    readingOk = readingOk && config.extensionCount > 0;
}

}  // namespace

bool readConfigFile() {
    readingOk = true;
    RunMode mode = runState.runMode;
    if (mode == RunMode::CompileWithConfig || mode == RunMode::Configure) readFile();
    if (mode != RunMode::Configure) resolveWorkFiles();
    return readingOk;
}
