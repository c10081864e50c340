#include "driver/dispatch.h"

#include "compile/source_compile.h"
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

// Nothing of the block can be trusted, not even its key wait after an Error.
int refuseDamagedProgram() {
    config.pauseOnError = false;
    reportMessage(MessageKind::Error, "The program's file is damaged: its built-in defaults are missing; install it again");
    return runState.exitCode;
}

}  // namespace

int runProgram() {
    platform::StartupNotice startupError;
    reportStartupWarnings(startupError);
    if (!loadStoredBlock()) {
        // Where the block comes in with the program's image (MS-DOS), a program
        // without it is damaged, and carries no other defaults to run with.
        if constexpr (platform::storedBlockLoadedWithImage) return refuseDamagedProgram();
        setBuiltinDefaults(config);
    }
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
