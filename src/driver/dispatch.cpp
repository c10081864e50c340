#include "driver/dispatch.h"

#include "compile/compiler_run.h"
#include "compile/error_file.h"
#include "compile/expand.h"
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

void reportPlatformWarnings() {
    LongText warning;
    while (platform::takeWarning(warning)) reportMessage(MessageKind::Warning, warning);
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
    if (expandTemplate(runState.commandBuffer, &inserted)) reportCutCommandLine();
    runCommandLine(runState.commandBuffer, &inserted);
    if (noErrorSoFar() && config.createMacro) processErrorFile(runState.matchedIndex);
}

}  // namespace

int runProgram() {
    reportPlatformWarnings();
    if (!loadStoredBlock()) setBuiltinDefaults(config);
    initRunState();
    parseCommandLine();

    switch (runState.runMode) {
    case RunMode::Help:
        showHelp();
        break;
    case RunMode::ShowDefaults:
        showDefaults();
        break;
    case RunMode::Compile:
    case RunMode::CompileWithConfig:
        if (noErrorSoFar() && readConfigFile()) compileSourceFile();
        break;
    case RunMode::Configure:
        if (readConfigFile()) writeDefaultsToExecutable();
        break;
    }
    return runState.exitCode;
}
