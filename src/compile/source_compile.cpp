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
    return end.start == platform::StartResult::Ended && end.statusKnown && (end.status != 0 || end.signal != 0);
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
// (or "was ended by signal N"), then `after`.
void reportFailedCommand(const platform::ChildEnd& end, const char* after) {
    LongText text;
    text.assign("The command ");
    appendHowItEnded(text, end);
    text.append(after);
    reportMessage(MessageKind::Error, text);
}

// After the macro compiler did not build the macro file: its source stays for
// the user, named in the message, and the macro file is emptied, since the
// macros of an earlier run would point into another error file.
void reportMacroCompilerFailure(const platform::ChildEnd* end) {
    emptyMacroFile();
    LongText text;
    text.assign("The macro compiler ");
    if (end) appendHowItEnded(text, *end);
    else text.append("did not run");
    text.append("; the macro source is kept in ");
    text.append(config.tempFileName);
    reportMessage(MessageKind::Error, text);
}

// Every interrupted run ends here: the macro file of an earlier run must not
// stay beside this run's error file.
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
    PreparedFile macroFile = prepareForWriting(config.macroFileName);
    platform::ChildEnd end = runCommandLine(runState.commandBuffer, &inserted);
    dropIfUnwritten(macroFile);
    bool built = end.start == platform::StartResult::Ended && !commandFailed(end);
    // Once the macro file is built nothing is left undone: an interrupt that
    // came while the macro compiler ran, or after it, interrupts nothing.
    if (!built && platform::interruption() != 0) {
        removeWorkFile(config.tempFileName);
        return endInterrupted();
    }
    if (end.start != platform::StartResult::Ended) return reportMacroCompilerFailure(nullptr);
    if (commandFailed(end)) return reportMacroCompilerFailure(&end);
    writeLineEnd();
    reportMessage(MessageKind::Info, "Macro file created for QEdit");
    runState.exitCode = 1;
    removeWorkFile(config.tempFileName);
}

}  // namespace

void finishCompile(int16_t entryIndex, const CommandRun& command) {
    if (platform::interruption() != 0) return endInterrupted();
    if (!noErrorSoFar()) return;
    if (!config.createMacro) {
        if (commandFailed(command.end)) reportFailedCommand(command.end, "");
        return;
    }
    switch (processErrorFile(entryIndex, command.errorFileBefore)) {
    case ErrorFileResult::NoErrorLines:
        if (commandFailed(command.end)) reportFailedCommand(command.end, " and no error line was found");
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
    if (runState.matchedIndex == 0) {
        LongText text;
        text.assign("No matching command line found for extension \"");
        text.append(runState.lookupExt);
        text.append("\"");
        reportMessage(MessageKind::Error, text);
        return;
    }
    runState.commandBuffer.assign(config.extensions[runState.matchedIndex - 1].commandLine);
    platform::InsertedValues inserted;
    if (expandTemplate(runState.commandBuffer, &inserted)) return reportCommandTooLong();
    if (!checkWorkFiles()) return;

    // Held until the macro compiler has ended, so that the error file, its copy
    // and the macros all belong to this run.
    platform::WorkLock lock;
    takeWorkFiles(lock);
    platform::catchInterrupts();
    PreparedFile errorFile = prepareForWriting(config.errorFileName);
    CommandRun command;
    command.errorFileBefore = stampBefore(errorFile);
    command.end = runCommandLine(runState.commandBuffer, &inserted);
    dropIfUnwritten(errorFile);
    finishCompile(runState.matchedIndex, command);
    platform::unlockWorkFiles(lock);
}
