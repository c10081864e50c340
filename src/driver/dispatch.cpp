#include "driver/dispatch.h"

#include "compile/compiler_run.h"
#include "compile/error_file.h"
#include "compile/expand.h"
#include "compile/work_files.h"
#include "config/config_reader.h"
#include "config/patcher.h"
#include "config/stored_block.h"
#include "core/config_block.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "driver/defaults_listing.h"
#include "driver/help.h"
#include "driver/switches.h"
#include "platform/platform.h"

namespace {

// The platform's Warnings come first, as they are found; its Error waits for
// the switches, so that /P- spares it the key wait.
void reportStartupWarnings(platform::StartupNotice& error) {
    error.isError = false;
    platform::StartupNotice notice;
    while (platform::takeStartupNotice(notice)) {
        if (!notice.isError) reportMessage(MessageKind::Warning, notice.text);
        else if (!error.isError) error = notice;
    }
}

// After the compiler: an interrupt stops the run here; otherwise the error
// file is processed, or, without macros, a failed command is reported.
void finishCompile(const CommandRun& command) {
    if (platform::interruption() != 0) return reportInterrupted(platform::interruption());
    if (!noErrorSoFar()) return;
    if (config.createMacro) return processErrorFile(runState.matchedIndex, command);
    if (!commandFailed(command.end)) return;
    LongText text;
    text.assign("The command ");
    appendHowItEnded(text, command.end);
    reportMessage(MessageKind::Error, text);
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
    CommandRun command;
    command.errorFileBefore = platform::stampOf(config.errorFileName);
    command.end = runCommandLine(runState.commandBuffer, &inserted);
    finishCompile(command);
    platform::unlockWorkFiles(lock);
}

}  // namespace

int runProgram() {
    platform::StartupNotice startupError;
    reportStartupWarnings(startupError);
    if (!loadStoredBlock()) setBuiltinDefaults(config);
    initRunState();
    parseCommandLine();
    if (startupError.isError) reportMessage(MessageKind::Error, startupError.text);

    switch (runState.runMode) {
    case RunMode::Help:
        showHelp();
        break;
    case RunMode::ShowVersion:
        showVersion();
        break;
    case RunMode::ShowDefaults:
        showDefaults();
        break;
    case RunMode::Compile:
    case RunMode::CompileWithConfig:
        if (noErrorSoFar() && readConfigFile()) compileSourceFile();
        break;
    case RunMode::Configure:
        // Only an Error of the start-up stops it here: with the current
        // directory on no drive, the name to configure would be looked for
        // in another drive's root.
        if (noErrorSoFar() && readConfigFile()) writeDefaultsToExecutable();
        break;
    }
    return runState.exitCode;
}
