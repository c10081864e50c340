#include "compile/source_compile.h"

#include "compile/compiler_run.h"
#include "compile/error_file.h"
#include "compile/expand.h"
#include "compile/work_files.h"
#include "core/config_block.h"
#include "core/messages.h"
#include "core/run_state.h"

namespace {

// Whether a command that ran ended in failure, as far as the host tells.
bool commandFailed(const platform::ChildEnd& end) {
    return platform::childStatusKnown && end.start == platform::StartResult::Ended && end.statusKnown &&
           (end.status != 0 || end.signal != 0);
}

// Appends "ended with exit status N" or "was ended by signal N".
void appendHowItEnded(LongText& text, const platform::ChildEnd& end) {
    if (end.signal != 0) {
        text.append("was ended by signal ");
        appendDecimal(text, static_cast<uint32_t>(end.signal));
        return;
    }
    text.append("ended with exit status ");
    appendDecimal(text, static_cast<uint32_t>(end.status));
}

// A failed compile is no "no errors": "The command ended with exit status N"
// (or "was ended by signal N"; nothing where it did not fail), then `what`,
// and the name when one is given.
void reportFailedCommand(const platform::ChildEnd& end, const char* what, const FileName* name = nullptr) {
    LongText text;
    text.assign("The command ");
    if (commandFailed(end)) {
        appendHowItEnded(text, end);
        if (*what) text.append(" and ");
    }
    text.append(what);
    if (name) text.append(*name);
    reportMessage(MessageKind::Error, text);
}

// Whether the command line sends its output into the error file itself, a >
// before its name (">$O", "2>$O", "> \"$O\""): the interpreter then makes the
// file, whatever the compiler does, and when the file is not there afterwards
// the interpreter could not make it.
bool redirectsIntoErrorFile(const CommandText& command) {
    const FileName& name = config.errorFileName;
    for (int i = 0; i < command.size(); ++i) {
        if (command[i] != '>') continue;
        int at = i + 1;
        while (at < command.size() && (command[at] == ' ' || command[at] == '"')) ++at;
        int k = 0;
        while (k < name.size() && at + k < command.size() && upcaseChar(command[at + k]) == upcaseChar(name[k])) ++k;
        int end = at + k;
        if (k == name.size() && (end == command.size() || command[end] == ' ' || command[end] == '"' ||
                                 command[end] == '\t' || command[end] == '|' || command[end] == '&'))
            return true;
    }
    return false;
}

// After the macro compiler did not build the macro file: its source stays for
// the user, named in the message, and the macro file is emptied, since what
// the macro compiler left there may be half of it. `end` tells how it ended
// when it failed; `unwritten`, that it wrote nothing; neither, that it did
// not run.
void reportMacroCompilerFailure(const platform::ChildEnd* end, bool unwritten = false) {
    emptyMacroFile();
    LongText text;
    text.assign("The macro compiler ");
    if (end) {
        appendHowItEnded(text, *end);
    } else if (unwritten) {
        text.append("did not write ");
        text.append(config.macroFileName);
    } else {
        text.append("did not run");
    }
    text.append("; the macro source is kept in ");
    text.append(config.tempFileName);
    reportMessage(MessageKind::Error, text);
}

// Every interrupted run ends here: what the macro compiler may have begun to
// write must not stay beside this run's error file.
void endInterrupted() {
    if (config.createMacro) emptyMacroFile();
    reportInterrupted(platform::interruption());
}

void runMacroCompiler() {
    runState.commandBuffer.assign(config.macroCompilerCommand);
    platform::InsertedValues inserted;
    if (expandTemplate(runState.commandBuffer, &inserted)) {
        reportCommandTooLong();
        return reportMacroCompilerFailure(nullptr);
    }
    // The macro file is empty since before the compiler ran: empty or missing
    // now, it was not built, whatever the macro compiler said (on MS-DOS a
    // macro compiler that is not there gives no status at all).
    platform::ChildEnd end = runCommandLine(runState.commandBuffer, &inserted);
    platform::FileStamp macroFile = platform::stampOf(config.macroFileName);
    bool written = macroFile.exists && macroFile.size > 0;
    bool built = end.start == platform::StartResult::Ended && !commandFailed(end) && written;
    // Once the macro file is built nothing is left undone: an interrupt that
    // came while the macro compiler ran, or after it, interrupts nothing.
    if (!built && platform::interruption() != 0) {
        removeWorkFile(config.tempFileName);
        return endInterrupted();
    }
    if (end.start != platform::StartResult::Ended) return reportMacroCompilerFailure(nullptr);
    if (commandFailed(end)) return reportMacroCompilerFailure(&end);
    if (!written) return reportMacroCompilerFailure(nullptr, true);
    platform::holdConsole();
    writeLineEnd();
    reportMessage(MessageKind::Info, "Macro file created for QEdit");
    runState.exitCode = 1;
    removeWorkFile(config.tempFileName);
}

// Before the command, nothing of an earlier run is left for it to meet: no
// macros that would stand beside this run's error file should the run be
// killed or fail before its end, and no error file to write into (the one the
// command makes is new), nor one in the place the error file steps aside to.
bool clearForCommand(PreparedFile& errorFile) {
    if (config.createMacro) {
        emptyMacroFile();
        if (!noErrorSoFar()) return false;
    }
    const FileName* aside = errorFileAside();
    if (aside && !clearName(*aside)) return false;
    return prepareForWriting(errorFile, config.errorFileName);
}

// No line for the extension: the Error lists the extensions the table has
// lines for.
void reportNoMatchingLine() {
    const Text<4>& extension = runState.lookupExt;
    reportAround(MessageKind::Error, "No matching command line found for extension \"", extension.data(),
                 extension.size(), "\"; the table has", true);
}

// The parameters after FILE reach the command line only through $1 ... $9:
// one that the command line has no variable for would be left out in silence.
[[gnu::noinline]] void warnOfUnusedParameters(const platform::InsertedValues& inserted) {
    unsigned used = 0;
    for (int i = 0; i < inserted.count; ++i) used |= 1u << (inserted.items[i].variable & 31);
    LongText text;
    text.assign("Not passed on (the command line has no $1 ... $9 for them):");
    int lead = text.size();
    CommandText parameter;
    for (int k = 1;; ++k) {
        platform::parameter(runState.paramIndex + k, parameter);
        if (parameter.empty()) break;
        if (k <= 9 && (used & (1u << ('0' + k - 32)))) continue;
        text.append(' ');
        text.append(parameter);
    }
    if (text.size() > lead) reportMessage(MessageKind::Warning, text);
}

}  // namespace

void finishCompile(int16_t entryIndex, const CommandRun& command) {
    if (platform::interruption() != 0) return endInterrupted();
    if (!noErrorSoFar()) return;
    // The command's messages went nowhere the run reads: when it failed, or
    // when the interpreter could not make the file it was to redirect them
    // into, that is no clean compile.
    if (command.errorFileMissing && (command.errorFileRedirected || commandFailed(command.end)))
        return reportFailedCommand(command.end, "did not write ", &config.errorFileName);
    if (!config.createMacro) {
        if (commandFailed(command.end)) reportFailedCommand(command.end, "");
        return;
    }
    switch (processErrorFile(entryIndex)) {
    case ErrorFileResult::NoErrorLines:
        if (commandFailed(command.end)) reportFailedCommand(command.end, "no error line was found");
        return;
    case ErrorFileResult::MacroSourceWritten:
        return runMacroCompiler();
    case ErrorFileResult::Interrupted:
        return endInterrupted();
    case ErrorFileResult::Ended:
        return;
    }
}

void compileSourceFile() {
    if (!runState.specialExtGiven) runState.lookupExt.assign(runState.sourceExt);
    runState.matchedIndex = lookupExtension(runState.lookupExt);
    if (runState.matchedIndex == 0) return reportNoMatchingLine();
    runState.commandBuffer.assign(config.extensions[runState.matchedIndex - 1].commandLine);
    platform::InsertedValues inserted;
    if (expandTemplate(runState.commandBuffer, &inserted)) return reportCommandTooLong();
    warnOfUnusedParameters(inserted);
    if (!checkWorkFiles()) return;

    // Interrupts are caught from the wait for the lock on, which an interrupt
    // ends with nothing changed.
    platform::catchInterrupts();
    // Held until the macro compiler has ended, so that the error file, its copy
    // and the macros all belong to this run.
    platform::WorkLock lock;
    if (!takeWorkFiles(lock)) return;
    PreparedFile errorFile;
    if (clearForCommand(errorFile)) {
        CommandRun command;
        command.errorFileRedirected = redirectsIntoErrorFile(runState.commandBuffer);
        command.end = runCommandLine(runState.commandBuffer, &inserted);
        command.errorFileMissing = leftNoFile(errorFile);
        finishCompile(runState.matchedIndex, command);
    }
    platform::unlockWorkFiles(lock);
}
