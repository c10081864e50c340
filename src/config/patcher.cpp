#include "config/patcher.h"

#include "base/path_split.h"
#include "config/patch_area.h"
#include "core/config_block.h"
#include "core/locator.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "platform/platform.h"

namespace {

void reportAboutFile(MessageKind kind, const FileName& name, const char* text) {
    LongText message;
    message.assign(name);
    message.append(text);
    reportMessage(kind, message);
}

void reportIoFailure(const FileName& foundName) {
    LongText message;
    message.assign("I/O problem while attempting to write ");
    message.append(foundName);
    reportMessage(MessageKind::Error, message);
}

// True when the last file operation failed, which it then reports.
bool reportIoProblem(const FileName& foundName) {
    if (!platform::takeIoFailure()) return false;
    reportIoFailure(foundName);
    return true;
}

// Writes the block into the open file, named `shownName` in the messages.
// Returns whether it was written whole; when some of it was, *partly is set.
bool patchOpenFile(platform::ByteFile& file, const FileName& shownName, bool* partly) {
    int32_t blockStart = 0;
    if (!findPatchArea(file, config.marker, &blockStart) || !endMarkerFollows(file, blockStart)) {
        reportIoProblem(shownName);
        reportAboutFile(MessageKind::Error, shownName, " is corrupted or wrong version");
        return false;
    }
    int written = platform::writeBytes(file, &config, configBlockSize);
    if (!platform::takeIoFailure() && written == configBlockSize) return true;
    reportIoFailure(shownName);
    *partly = written > 0;
    return false;
}

void closeQuietly(platform::ByteFile& file) {
    platform::closeBytes(file);
    platform::clearIoFailure();
}

void reportWritten(const FileName& foundName) {
    LongText message;
    message.assign("New defaults written to ");
    message.append(foundName);
    reportMessage(MessageKind::Info, message);
}

// The running program's own file cannot be written while it runs: a copy of it
// beside it is configured and then takes its place in one step, keeping its
// mode, so that a failure at any step leaves the old program whole.
void writeBesideRunningProgram(const FileName& foundName) {
    FileName beside;
    nameWithExtension(foundName, ".$$$", beside);
    platform::copyFile(foundName, beside);
    if (reportIoProblem(beside)) return;
    platform::ByteFile file;
    platform::openForUpdate(file, beside);
    bool partly = false;
    bool written = !reportIoProblem(beside) && patchOpenFile(file, foundName, &partly);
    closeQuietly(file);
    if (written) {
        platform::replaceFile(beside, foundName);
        written = !reportIoProblem(foundName);
    }
    if (written) return reportWritten(foundName);
    platform::deleteFile(beside);
    platform::clearIoFailure();
}

}  // namespace

void writeDefaultsToExecutable() {
    FileName foundName;
    if (!findProgramFile(runState.exeFileName, foundName)) {
        reportNotFound(runState.exeFileName);
        return;
    }
    // Whatever failed before belongs to another file.
    platform::clearIoFailure();
    if (platform::isRunningProgram(foundName)) return writeBesideRunningProgram(foundName);

    platform::ByteFile file;
    platform::openForUpdate(file, foundName);
    if (reportIoProblem(foundName)) return;
    bool partly = false;
    bool written = patchOpenFile(file, foundName, &partly);
    // A write cut short (a full disk) leaves old and new defaults mixed in the
    // copy, which still starts and would use them: say so.
    if (partly) reportAboutFile(MessageKind::Error, foundName, " is left partly written; run /C on it again");
    if (written) reportWritten(foundName);
    closeQuietly(file);
}
