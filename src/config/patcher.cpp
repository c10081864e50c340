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
    reportAround(kind, "", name, text);
}

// Which step of the writing failed: one on the file itself, or one that
// makes or renames a file in its directory (the copy beside the program).
enum class Step : bool { File, Directory };

// Why, where the host tells, and then the way out where one is the user's to
// take: a copy of the program in a place of the user's takes the block as well.
void appendWhy(LongText& message, Step step) {
    const char* why = "";
    switch (platform::ioFailureReason()) {
    case platform::IoReason::Other:
        return;
    case platform::IoReason::DiskFull:
        message.append(": the disk is full");
        return;
    case platform::IoReason::NoPermission:
        message.append(": no permission to write ");
        why = step == Step::Directory ? "its directory" : "it";
        break;
    case platform::IoReason::ReadOnlyDisk:
        why = ": its file system is read-only";
        break;
    case platform::IoReason::InUse:
        why = ": it is in use";
        break;
    }
    message.append(why);
    message.append("; give /C a writable copy of it in a directory of yours");
}

void startIoMessage(LongText& message, const FileName& shownName) {
    message.assign("I/O problem while attempting to write ");
    message.append(shownName);
}

void reportIoFailure(const FileName& shownName, Step step) {
    if (platform::ioFailureReason() == platform::IoReason::Other)
        return reportAround(MessageKind::Error, "I/O problem while attempting to write ", shownName, "");
    LongText message;
    startIoMessage(message, shownName);
    appendWhy(message, step);
    reportMessage(MessageKind::Error, message);
}

// True when the last file operation failed, which it then reports.
bool reportIoProblem(const FileName& shownName, Step step = Step::File) {
    if (!platform::takeIoFailure()) return false;
    reportIoFailure(shownName, step);
    return true;
}

// Writes the block into the open file, named `shownName` in the messages, and
// closes it. Returns whether it was written whole and closed; when some of it
// was written, *partly is set.
bool patchAndClose(platform::ByteFile& file, const FileName& shownName, bool* partly) {
    int32_t blockStart = 0;
    bool written = false;
    if (!findPatchArea(file, config.marker, &blockStart) || !endMarkerFollows(file, blockStart)) {
        reportIoProblem(shownName);
        reportAboutFile(MessageKind::Error, shownName, " is corrupted or wrong version");
    } else {
        int count = platform::writeBytes(file, &config, configBlockSize);
        written = !reportIoProblem(shownName);
        *partly = !written && count > 0;
    }
    // What a failed close loses may be the block itself: a failed write.
    platform::closeBytes(file);
    if (written && reportIoProblem(shownName)) written = false;
    platform::clearIoFailure();
    return written;
}

void reportWritten(const FileName& shownName) {
    reportAround(MessageKind::Info, "New defaults written to ", shownName, "");
}

// The running program's own file cannot be written while it runs: a copy of it
// beside it is configured and then takes its place in one step, keeping its
// mode, so that a failure at any step leaves the old program whole. The
// messages name the program, whichever step failed.
void writeBesideRunningProgram(const FileName& foundName, const FileName& shownName) {
    FileName beside;
    nameWithExtension(foundName, ".$$$", beside);
    platform::copyFile(foundName, beside);
    if (reportIoProblem(shownName, Step::Directory)) return;
    platform::ByteFile file;
    platform::openForUpdate(file, beside);
    bool partly = false;
    bool written = !reportIoProblem(shownName) && patchAndClose(file, shownName, &partly);
    if (written) {
        platform::replaceFile(beside, foundName);
        written = !reportIoProblem(shownName, Step::Directory);
    }
    if (written) return reportWritten(shownName);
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
    FileName shownName;
    shownName.assign(foundName);
    platform::nameAsFound(shownName);
    // Whatever failed before belongs to another file.
    platform::clearIoFailure();
    if (platform::isRunningProgram(foundName)) {
        const char* stays = platform::runningProgramStays();
        if (*stays == '\0') return writeBesideRunningProgram(foundName, shownName);
        LongText message;
        startIoMessage(message, shownName);
        message.append(": ");
        message.append(stays);
        return reportMessage(MessageKind::Error, message);
    }

    platform::ByteFile file;
    platform::openForUpdate(file, foundName);
    if (reportIoProblem(shownName)) return;
    bool partly = false;
    bool written = patchAndClose(file, shownName, &partly);
    // A write cut short (a full disk) leaves old and new defaults mixed in the
    // copy, which still starts and would use them: say so.
    if (partly) reportAboutFile(MessageKind::Error, shownName, " is left partly written; run /C on it again");
    if (written) reportWritten(shownName);
}
