/*
 * Resets the run's shared record and settles the work-file names. The configuration block must be
 * loaded before initRunState, because resolveWorkFiles rewrites names inside it. splitSourceFile
 * works apart from these two and needs sourceFile already expanded to a full name.
 */
#include "core/run_state.h"

#include "base/path_split.h"
#include "core/config_block.h"
#include "platform/platform.h"

RunState runState;

void initRunState() {
    runState.specialExtGiven = false;
    runState.lookupExt.clear();
    runState.errorNumberText.clear();
    runState.errorRowText.clear();
    runState.errorColText.clear();
    runState.errorLineText.clear();
    runState.outputOverride.clear();
    runState.macroOverride.clear();
    runState.uniqueText.clear();
    runState.leadInText.clear();
    runState.exitCode = 0;
    runState.configFileName.assign(defaultConfigFileName);
    runState.exeFileName.assign(defaultExeFileName);
    resolveWorkFiles();
}

namespace {

void prefixDirectory(FileName& name, const FileName& directory) {
    // A name with a path of its own stays as it is, so a repeated resolveWorkFiles does not prefix
    // it twice.
    if (hasPathPart(name)) return;
    FileName joined;
    joined.assign(directory);
    joined.append(name);
    name.assign(joined);
}

}  // namespace

void splitSourceFile() {
    PathParts parts;
    splitPath(runState.sourceFile, parts);
    // A full name starts with drive letter, colon and backslash, so the drive
    // and the directory are cut from it by position.
    Text<67>& directory = runState.sourceDir;
    directory.assign(parts.directory);
    runState.sourceDrive.assign(directory.data(), directory.empty() ? 0 : 1);
    directory.removeFront(2);
    directory.truncate(directory.size() - 1);
    runState.sourceName.assign(parts.name);
    runState.sourceExt.assign(parts.extension);
    runState.sourceExt.removeFront(1);
}

void resolveWorkFiles() {
    // The overrides go in before the prefixing, so a bare /O or /M name also gets the TMP
    // directory.
    if (!runState.outputOverride.empty()) config.errorFileName.assign(runState.outputOverride);
    if (!runState.macroOverride.empty()) config.macroFileName.assign(runState.macroOverride);

    LongText tmp;
    platform::readEnvironment("TMP", tmp);
    FileName directory;
    directory.assign(tmp);
    if (!directory.empty()) {
        if (directory.last() != ':' && directory.last() != '\\') directory.append('\\');
        prefixDirectory(config.tempFileName, directory);
        prefixDirectory(config.errorFileName, directory);
        prefixDirectory(config.macroFileName, directory);
    }

    // Derived last, so that the copy's name follows the override and the directory.
    nameWithExtension(config.errorFileName, ".$$$", runState.errorCopyFileName);
}
