// The bytes as a configuration file, read as /R reads it; when the reading
// succeeds, the /S listing of what it set.
#include <cstring>
#include <string>

#include "config/config_reader.h"
#include "core/config_block.h"
#include "core/run_state.h"
#include "driver/defaults_listing.h"
#include "platform/platform.h"
#include "support/outcome_check.h"
#include "support/quiet_console.h"
#include "support/scratch.h"
#include "targets.h"

namespace zavfuzz {

using zavtest::QuietConsole;
using zavtest::check;
using zavtest::scratch;
using zavtest::startPlatformOnScratch;

namespace {

// Compares each pair of rows once, since j starts past i: three rows give (0,1), (0,2) and (1,2).
// With no row or one row there is no pair, and the result is true.
bool rowsAreDistinct() {
    int count = config.extensionCount;
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (config.extensions[i].extension.equals(config.extensions[j].extension)) return false;
    return true;
}

}  // namespace

int configReader(const uint8_t* data, size_t size) {
    startPlatformOnScratch();
    // Built from pointer and length, so NUL bytes in the input reach the file too.
    scratch().write("FUZZ.DAT", std::string(reinterpret_cast<const char*>(data), size));
    QuietConsole quiet;

    setBuiltinDefaults(config);
    // Must be false before the reading, because the last check takes a true value as set by the
    // file.
    config.pauseOnError = false;
    initRunState();
    runState.runMode = RunMode::CompileWithConfig;
    runState.configFileName.assign("C:\\FUZZ.DAT");
    runState.sourceFile.assign("C:\\WORK\\PROG.PAS");
    bool ok = readConfigFile();

    int count = config.extensionCount;
    check(count >= 0 && count <= maxExtensions, "the extension count stays within the table");
    // Fails only when the reading succeeded with an empty table; a failed reading may leave no
    // rows.
    check(!ok || count > 0, "a successful reading stored at least one row");
    check(ok || runState.exitCode == 129, "a failed reading reported an Error");
    check(runState.exitCode == 0 || runState.exitCode == 129, "the exit code is 0 or 129");
    check(rowsAreDistinct(), "each extension is stored once");
    check(!config.pauseOnError, "no line of the file sets pauseOnError");
    if (ok) showDefaults();
    // libFuzzer runs many inputs in one process, so a recorded failure must not reach the next
    // one.
    platform::clearIoFailure();
    return 0;
}

}  // namespace zavfuzz
