#include "config/patcher.h"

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

}  // namespace

void writeDefaultsToExecutable() {
    FileName foundName;
    if (!findProgramFile(runState.exeFileName, foundName)) {
        reportNotFound(runState.exeFileName);
        return;
    }
    // Whatever failed before belongs to another file.
    platform::takeIoFailure();

    platform::ByteFile file;
    platform::openForUpdate(file, foundName);
    if (reportIoProblem(foundName)) return;

    if (!findPatchArea(file, config.marker)) {
        reportIoProblem(foundName);
        reportAboutFile(MessageKind::Error, foundName, " is corrupted or wrong version");
        platform::closeBytes(file);
        platform::takeIoFailure();
        return;
    }

    int written = platform::writeBytes(file, &config, configBlockSize);
    if (platform::takeIoFailure() || written != configBlockSize) {
        reportIoFailure(foundName);
        // A write cut short (a full disk) leaves old and new defaults mixed in
        // the copy, which still starts and would use them: say so.
        if (written > 0) reportAboutFile(MessageKind::Error, foundName, " is left partly written; run /C on it again");
        platform::closeBytes(file);
        platform::takeIoFailure();
        return;
    }
    LongText message;
    message.assign("New defaults written to ");
    message.append(foundName);
    reportMessage(MessageKind::Info, message);
    platform::closeBytes(file);
    platform::takeIoFailure();
}
