#include "driver/switches.h"

#include <cstring>

#include "config/config_values.h"
#include "core/config_block.h"
#include "core/locator.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "platform/platform.h"

namespace {

// What the loop knows about the parameter at runState.paramIndex.
struct CurrentSwitch {
    CommandText parameter;
    char switchChar;     // a blank for an empty parameter
    char switchLetter;   // upper-cased; a blank when the parameter is shorter than two
    FileName argument;   // from the third character on
    bool argumentCut;    // the argument goes on past the 79 characters of a name
};

void fetchParameter(CurrentSwitch& current) {
    platform::parameter(runState.paramIndex, current.parameter);
    current.switchChar = ' ';
    current.switchLetter = ' ';
    if (!current.parameter.empty()) current.switchChar = current.parameter[0];
    if (current.parameter.size() >= 2) current.switchLetter = upcaseChar(current.parameter[1]);
}

// Only the first character of the argument counts: none or "+" is on, "-" is
// off, anything else flips the flag.
void applyToggle(Flag& flag, const FileName& argument) {
    if (argument.empty() || argument[0] == '+') {
        flag = true;
        return;
    }
    if (argument[0] == '-') {
        flag = false;
        return;
    }
    flag = !flag;
}

// Every switch error ends the parsing and shows the usage screen instead.
void reportSwitchError(const char* text) {
    reportMessage(MessageKind::Error, text);
    runState.runMode = RunMode::Help;
}

// A name cut to fit would name another file, or none.
void reportNameTooLong(const char* given, int length) {
    LongText text;
    platform::describeLongName(given, length, text);
    reportMessage(MessageKind::Error, text);
}

// Adds "." and the extension to a name without a dot; false when they do not fit.
bool addDefaultExtension(FileName& name, const char* extension) {
    if (name.contains('.')) return true;
    bool fits = name.size() + 1 + static_cast<int>(std::strlen(extension)) <= FileName::capacity;
    name.append('.');
    name.append(extension);
    return fits;
}

// A file-name argument, whole; false (after a switch error) when it does not fit.
bool takeFileName(const CurrentSwitch& current, FileName& name, const char* defaultExtension = nullptr) {
    name.assign(current.argument);
    bool fits = !current.argumentCut;
    if (defaultExtension) fits = addDefaultExtension(name, defaultExtension) && fits;
    if (fits) return true;
    // The name as it would have been looked for, its extension added.
    LongText given;
    given.assign(current.parameter.data() + 2, current.parameter.size() - 2);
    if (defaultExtension && !given.contains('.')) {
        given.append('.');
        given.append(defaultExtension);
    }
    reportNameTooLong(given.data(), given.size());
    runState.runMode = RunMode::Help;
    return false;
}

// The character, or its code in decimal, read as a configuration file's ..I
// value is; only an empty argument is an error here.
void setInsertChar(const FileName& argument) {
    if (argument.empty()) {
        reportSwitchError("Insertion character missing on /I switch");
        return;
    }
    readInsertChar(config.insertChar, argument);
}

// The error file's name (/O) or the macro file's (/M), kept until
// resolveWorkFiles puts it in place.
void takeWorkFileName(const CurrentSwitch& current, FileName& name) {
    if (current.argument.empty()) {
        reportSwitchError("File name missing on /O or /M switch");
        return;
    }
    takeFileName(current, name);
}

void reportUnrecognized(char letter) {
    reportAround(MessageKind::Error, "Unrecognized command switch \"", &letter, 1, "\"");
    runState.runMode = RunMode::Help;
}

// Any other long option: named whole, since "--verbose" read as the switch
// "-" would tell its user nothing.
void reportUnknownOption(const CommandText& parameter) {
    reportAround(MessageKind::Error, "unknown option ", parameter, "");
    runState.runMode = RunMode::Help;
}

// The letter of the /R, /C or /S in force; 0 before the first.
char modeLetter;

// Of /R, /C and /S the last one decides what the run does, and /R before /C
// names the configuration file that /C writes in; any other that a later one
// overrides is ignored, which is worth a Warning.
void takeRunMode(char letter, RunMode mode) {
    runState.runMode = mode;
    char earlier = modeLetter;
    modeLetter = letter;
    if (earlier == 0 || earlier == letter || (earlier == 'R' && letter == 'C')) return;
    char text[] = "/? is ignored: /? comes after it";
    text[1] = earlier;
    text[16] = letter;
    reportMessage(MessageKind::Warning, text);
}

void actOnSwitch(const CurrentSwitch& current) {
    // The two long options every command-line tool of the other hosts knows.
    if (current.parameter.equals("--help")) {
        runState.runMode = RunMode::Help;
        return;
    }
    if (current.parameter.equals("--version")) {
        runState.runMode = RunMode::ShowVersion;
        return;
    }
    if (current.parameter.size() > 2 && current.switchChar == '-' && current.switchLetter == '-') {
        reportUnknownOption(current.parameter);
        return;
    }
    char letter = current.switchLetter;
    const FileName& argument = current.argument;
    if (letter >= '1' && letter <= '9') {
        runState.specialExtGiven = true;
        runState.lookupExt.assign("/");
        runState.lookupExt.append(letter);
        return;
    }
    switch (letter) {
    case '?':
    case 'H':
        runState.runMode = RunMode::Help;
        return;
    case 'B':
        applyToggle(config.batchMode, argument);
        if (config.batchMode) config.createMacro = true;
        return;
    case 'C':
        takeRunMode('C', RunMode::Configure);
        if (argument.empty()) return;
        takeFileName(current, runState.exeFileName, "EXE");
        return;
    case 'G':
    case 'N':
        applyToggle(config.guessExtension, argument);
        return;
    case 'I':
        setInsertChar(argument);
        return;
    case 'M':
        takeWorkFileName(current, runState.macroOverride);
        return;
    case 'O':
        takeWorkFileName(current, runState.outputOverride);
        return;
    case 'P':
        applyToggle(config.pauseOnError, argument);
        return;
    case 'Q':
        applyToggle(config.createMacro, argument);
        return;
    case 'R':
        takeRunMode('R', RunMode::CompileWithConfig);
        if (argument.empty()) return;
        takeFileName(current, runState.configFileName, "DAT");
        return;
    case 'S':
        takeRunMode('S', RunMode::ShowDefaults);
        return;
    case 'W':
        applyToggle(config.writeErrorCopy, argument);
        return;
    default:
        reportUnrecognized(letter);
        return;
    }
}

// Tries the built-in extensions in table order (entry 1 always) and keeps the
// first one under which the file exists. A candidate that would not fit into a
// file name is skipped: cut short it would name some other file. When none is
// found, no line will match a compile of it: the name and the extensions that
// were tried say why.
void guessSourceExtension() {
    FileName& sourceFile = runState.sourceFile;
    int count = config.extensionCount;
    if (count > maxExtensions) count = maxExtensions;
    if (count < 1) count = 1;
    for (int i = 1; i <= count; ++i) {
        const Text<4>& extension = config.extensions[i - 1].extension;
        if (sourceFile.size() + extension.size() > FileName::capacity) continue;
        FileName candidate;
        candidate.assign(sourceFile);
        candidate.append(extension);
        FileName found;
        if (!findProgramFile(candidate, found)) {
            // One that the name cannot tell from another entry is not passed
            // over for the next: the user is told of both.
            if (!platform::matchesSeveralEntries(candidate)) continue;
            reportNotFound(candidate);
            return;
        }
        runState.sourceExt.assign(extension);
        sourceFile.append(runState.sourceExt);
        return;
    }
    if (noErrorSoFar() && runState.runMode != RunMode::ShowDefaults)
        reportAround(MessageKind::Warning, "", sourceFile.data(), sourceFile.size() - 1,
                     " cannot be found with the extensions", true);
}

// A source file on a drive that does not exist names nothing the compiler
// could open: say so plainly instead of running it on a name it cannot use.
void checkSourceDrive() {
    if (runState.runMode == RunMode::ShowDefaults) return;
    if (!runState.sourceDrive.empty() && platform::driveExists(runState.sourceDrive[0])) return;
    LongText text;
    text.assign(runState.sourceFile);
    text.append(" cannot be found: there is no drive ");
    text.append(runState.sourceDrive);
    text.append(":");
    reportMessage(MessageKind::Error, text);
}

// A FILE that is not there may be one its user named as a host path that
// lies on no drive (or beyond a drive's root): say so, rather than run the
// compiler on a name that cannot be the file meant.
void checkSourceReachable(const CurrentSwitch& current) {
    if (runState.runMode == RunMode::ShowDefaults || runState.exitCode >= 128) return;
    if (platform::entryExists(runState.sourceFile, platform::attrEveryEntry)) return;
    LongText text;
    if (!platform::explainUnreachableName(current.parameter.data(), current.parameter.size(), " cannot be found", text))
        return;
    reportMessage(MessageKind::Error, text);
}

// FILE as a full path, split into the parts behind $F $D $P $N $E.
void settleSourceFile(const CurrentSwitch& current) {
    if (current.parameter.empty()) {
        if (runState.runMode == RunMode::ShowDefaults) {
            runState.sourceFile.clear();
            return;
        }
        reportSwitchError("File name missing");
        return;
    }
    FileName& sourceFile = runState.sourceFile;
    bool fits = platform::expandFullPath(current.parameter.data(), current.parameter.size(), sourceFile);
    // The dot that marks a name without extension must fit as well.
    if (!sourceFile.contains('.') && sourceFile.size() == FileName::capacity) fits = false;
    if (!fits) reportNameTooLong(current.parameter.data(), current.parameter.size());

    splitSourceFile();

    checkSourceDrive();
    // A guessed extension joins the name and becomes $E.
    if (!sourceFile.contains('.')) {
        sourceFile.append('.');
        if (config.guessExtension && !runState.specialExtGiven) guessSourceExtension();
    }
    checkSourceReachable(current);
}

}  // namespace

void parseCommandLine() {
    CurrentSwitch current;
    modeLetter = 0;
    runState.paramIndex = 1;
    fetchParameter(current);

    bool noParameters = platform::parameterCount() == 0;
    runState.runMode = (noParameters || current.parameter.equals("?")) ? RunMode::Help : RunMode::Compile;

    while ((current.switchChar == '-' || current.switchChar == '/') && runState.runMode != RunMode::Help &&
           runState.runMode != RunMode::ShowVersion) {
        int argumentLength = current.parameter.size() > 2 ? current.parameter.size() - 2 : 0;
        current.argument.assign(current.parameter.data() + 2, argumentLength);
        current.argumentCut = argumentLength > FileName::capacity;
        actOnSwitch(current);
        ++runState.paramIndex;
        fetchParameter(current);
    }

    switch (runState.runMode) {
    case RunMode::Compile:
    case RunMode::CompileWithConfig:
    case RunMode::ShowDefaults:
        settleSourceFile(current);
        return;
    case RunMode::Help:
    case RunMode::Configure:
    case RunMode::ShowVersion:
        return;
    }
}
