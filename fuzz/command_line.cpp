// Program arguments separated by NUL bytes, parsed as the program parses its
// command line; when the first byte is 1, the first field is the drive mapping
// instead. A compile's command line is then expanded and turned into the text
// the shell would be given, through the real drive mapping. Nothing is run.
#include <string>
#include <vector>

#include "compile/expand.h"
#include "core/config_block.h"
#include "core/run_state.h"
#include "driver/switches.h"
#include "platform/platform.h"
#include "platform/posix/posix.h"
#include "platform/posix/shell_quote.h"
#include "support/outcome_check.h"
#include "support/quiet_console.h"
#include "support/scratch.h"
#include "targets.h"

namespace zavfuzz {

using zavtest::QuietConsole;
using zavtest::check;
using zavtest::startPlatformOnScratch;

int commandLine(const uint8_t* data, size_t size) {
    bool mappingFirst = size > 0 && data[0] == 1;
    std::vector<std::string> fields(1);
    for (size_t i = mappingFirst ? 1 : 0; i < size; ++i) {
        if (data[i] != 0) {
            fields.back() += static_cast<char>(data[i]);
            continue;
        }
        if (fields.size() >= 24) break;
        fields.emplace_back();
    }
    std::string mapping;
    if (mappingFirst) {
        mapping = fields.front();
        fields.erase(fields.begin());
    }
    std::vector<std::string> argv = {"zav"};
    argv.insert(argv.end(), fields.begin(), fields.end());

    // The scratch drives stay the first named, so relative names land there.
    startPlatformOnScratch(argv, mapping);
    QuietConsole quiet;

    setBuiltinDefaults(config);
    config.pauseOnError = false;
    initRunState();
    parseCommandLine();
    check(runState.paramIndex >= 1, "the parameter index starts at the first parameter");
    check(runState.exitCode == 0 || runState.exitCode == 129, "the exit code is 0 or 129");

    if (runState.runMode == RunMode::Compile || runState.runMode == RunMode::CompileWithConfig) {
        if (!runState.specialExtGiven) runState.lookupExt.assign(runState.sourceExt);
        int16_t row = lookupExtension(runState.lookupExt);
        check(row >= 0 && row <= maxExtensions, "a looked-up row lies in the table");
        if (row > 0) {
            runState.commandBuffer.assign(config.extensions[row - 1].commandLine);
            platform::InsertedValues inserted;
            // The program runs no command that was cut; its shell text must
            // still be made safely.
            (void)expandTemplate(runState.commandBuffer, &inserted);
            static char shellText[16 * 1024];
            platform::posix::DriveLookup drives{platform::driveExists, platform::posix::hostPathOf};
            int length = platform::posix::buildShellText(runState.commandBuffer.data(), runState.commandBuffer.size(),
                                                         &inserted, drives, shellText,
                                                         static_cast<int>(sizeof shellText) - 1);
            check(length >= -1 && length < static_cast<int>(sizeof shellText), "the shell text fits its buffer");
        }
    }
    platform::clearIoFailure();
    return 0;
}

}  // namespace zavfuzz
