/*
 * Guards the files a run writes: it checks their names, takes the lock on them, clears them before
 * a command and looks at what the command left. usedWorkFiles derives the list from the
 * configuration for both checkWorkFiles and takeWorkFiles, so the two cover the same names as long
 * as the configuration does not change between them. It also fills asideOfErrorFile, which
 * errorFileAside hands out later. A PreparedFile carries the state from prepareForWriting, before
 * the command, to leftNoFile, after it.
 */
#include "compile/work_files.h"

#include "base/path_split.h"
#include "base/shortened.h"
#include "core/config_block.h"
#include "core/messages.h"
#include "core/run_state.h"

namespace {

// Where the error file steps aside while the copy takes its place (MS-DOS).
FileName asideOfErrorFile;

// The names this run will write: the error file always (the command's output
// goes there and is read back), the rest only when macros are made.
int usedWorkFiles(const FileName* (&names)[5]) {
    // Each early return gives a shorter list: 1 name without macros, 3 without the annotated copy,
    // 4 with it, and 5 where the platform has an aside extension. The last case fills the array,
    // so another name needs larger arrays in the callers too.
    int count = 0;
    names[count++] = &config.errorFileName;
    if (!config.createMacro) return count;
    names[count++] = &config.tempFileName;
    names[count++] = &config.macroFileName;
    if (!config.writeErrorCopy) return count;
    names[count++] = &runState.errorCopyFileName;
    if (platform::replaceAsideExtension) {
        nameWithExtension(config.errorFileName, platform::replaceAsideExtension, asideOfErrorFile);
        names[count++] = &asideOfErrorFile;
    }
    return count;
}

// What a DOS name cannot hold, and what would break the quoted names of the
// macro source: a name with a " in it would end the editor's text early.
bool unfitForDos(unsigned char c) {
    // The parameter is unsigned so that characters from 128 up pass: as a signed char, 0x82 would
    // be -126 and count as a control character.
    return c < 32 || c == 127 || c == '"' || c == '*' || c == '?' || c == '<' || c == '>' || c == '|';
}

// The name as it may be shown: a control character would act on the terminal.
void appendShown(LongText& text, const FileName& name) {
    for (int i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        text.append(c < 32 || c == 127 ? '?' : name[i]);
    }
}

bool reportUnlessDosName(const FileName& name) {
    for (int i = 0; i < name.size(); ++i) {
        if (!unfitForDos(static_cast<unsigned char>(name[i]))) continue;
        LongText text;
        appendShown(text, name);
        text.append(" cannot be used: a DOS name holds no \" * ? < > | or control character");
        reportMessage(MessageKind::Error, text);
        return false;
    }
    return true;
}

bool reportUnlessOnDrive(const FileName& name) {
    FileName full;
    platform::expandFullPath(name.data(), name.size(), full);
    // The empty test comes first because full[0], the drive letter, may be read only when the
    // expansion gave a name; the message below shows '?' in its place.
    if (!full.empty() && platform::driveExists(full[0])) return true;
    LongText text;
    // The name can go into the message unchanged: checkWorkFiles calls this only after
    // reportUnlessDosName has accepted it, so it holds no control characters.
    text.assign(name);
    text.append(" names drive ");
    text.append(full.empty() ? '?' : full[0]);
    text.append(":, which does not exist");
    reportMessage(MessageKind::Error, text);
    return false;
}

// The caller passes the verdict in `same`, since the comparisons differ. True means a problem was
// reported, the opposite sense of the reportUnless functions.
bool reportIfSame(const FileName& a, const FileName& b, bool same) {
    if (!same) return false;
    LongText text;
    text.assign(a);
    text.append(" and ");
    text.append(b);
    text.append(" name the same file: one would destroy the other");
    reportMessage(MessageKind::Error, text);
    return true;
}

// "<name> could not be removed" and what follows.
void reportNotRemoved(MessageKind kind, const FileName& name, const char* after) {
    LongText text;
    text.assign(name);
    text.append(" could not be removed");
    text.append(after);
    reportMessage(kind, text);
}

bool reportIfUnsafe(const FileName& name) {
    LongText problem;
    if (!platform::workFileProblem(name, problem)) return false;
    reportMessage(MessageKind::Error, problem);
    return true;
}

}  // namespace

bool checkWorkFiles() {
    const FileName* names[5];
    int count = usedWorkFiles(names);
    if (!reportUnlessDosName(runState.sourceFile)) return false;
    for (int i = 0; i < count; ++i)
        if (!reportUnlessDosName(*names[i]) || !reportUnlessOnDrive(*names[i])) return false;
    // What the run reads must survive what it writes: the source above all,
    // the configuration file read, and the program itself.
    FileName program;
    platform::ownExecutableName(program);
    bool configRead = runState.runMode == RunMode::CompileWithConfig;
    for (int i = 0; i < count; ++i) {
        const FileName& name = *names[i];
        // The configuration file is compared only when this run read one; otherwise configRead is
        // false and && skips the file comparison. The || chain stops at the first clash, so only
        // one Error is reported.
        if (reportIfSame(name, runState.sourceFile, platform::namesSameFile(name, runState.sourceFile)) ||
            reportIfSame(name, runState.configFileName,
                         configRead && platform::namesSameFile(name, runState.configFileName)) ||
            reportIfSame(name, program, platform::isRunningProgram(name)))
            return false;
        // Starting at i + 1 compares each pair once and no name with itself: three names give 0-1,
        // 0-2 and 1-2.
        for (int k = i + 1; k < count; ++k)
            if (reportIfSame(name, *names[k], platform::namesSameFile(name, *names[k]))) return false;
    }
    // The places are examined in a loop of their own, after every name has passed the checks
    // above, so a clash of names is reported before an unsuitable place.
    for (int i = 0; i < count; ++i)
        if (reportIfUnsafe(*names[i])) return false;
    return true;
}

namespace {

// `before`, the lock "/tmp/e/.zav-lock" of E:ERRORS.LST, `after`: the lock's
// name left out where it has none, and shortened in the middle where the
// line needs the room.
void reportLock(MessageKind kind, const char* before, const FileName& name, const platform::LockProblem& problem,
                const LongText& after) {
    // Without a lock name the quotes become empty pieces instead of being dropped, so the array
    // keeps the 7 entries that appendPieces is told of.
    const bool named = problem.lockName[0] != '\0';
    const MessagePiece pieces[] = {fixedPiece(before), fixedPiece(named ? " \"" : ""), pathPiece(problem.lockName),
                                   fixedPiece(named ? "\"" : ""), fixedPiece(" of "), fixedPiece(name),
                                   fixedPiece(after)};
    LongText text;
    appendPieces(text, pieces, 7);
    reportMessage(kind, text);
}

}  // namespace

bool takeWorkFiles(platform::WorkLock& lock) {
    if (!platform::workFilesLocked) return true;
    const FileName* used[5];
    int count = usedWorkFiles(used);
    FileName names[5];
    // lockWorkFiles takes an array of names, while usedWorkFiles gives pointers, so the names are
    // copied in the same order; problem.nameIndex then picks the right one for the messages.
    for (int i = 0; i < count; ++i) names[i].assign(*used[i]);
    platform::LockProblem problem;
    // The first attempt passes false and does not wait, which leaves room to tell the user before
    // the second attempt, with true, blocks.
    platform::LockResult taken = platform::lockWorkFiles(lock, names, count, false, problem);
    LongText after;
    if (taken == platform::LockResult::Busy) {
        after.assign(": an earlier run");
        if (problem.holder != 0) {
            after.append(" (process ");
            appendDecimal(after, problem.holder);
            after.append(')');
        }
        after.append(", or a compiler it left running, holds it; Ctrl-C ends the wait and changes nothing");
        reportLock(MessageKind::Info, "Waiting for the lock", names[problem.nameIndex], problem, after);
        taken = platform::lockWorkFiles(lock, names, count, true, problem);
    }
    switch (taken) {
    case platform::LockResult::Taken:
        return true;
    case platform::LockResult::Busy:   // only an interrupt ends a wait without the lock
        reportInterrupted(platform::interruption());
        return false;
    case platform::LockResult::HeldByCaller:
        after.assign(" and waits for this one: give this run work files in another directory");
        reportLock(MessageKind::Error, "The run that started this one holds the lock", names[problem.nameIndex],
                   problem, after);
        return false;
    case platform::LockResult::Refused:
        after.assign(problem.why);
        after.append(": remove it");
        reportLock(MessageKind::Error, "The lock", names[problem.nameIndex], problem, after);
        return false;
    }
    return false;
}

bool clearName(const FileName& name) {
    platform::deleteFile(name);
    // The outcome of the deletion is not used: a name that was already missing is a success, and
    // the stamp below decides. The failure is cleared because prepareForWriting would otherwise
    // take it for one of keepPrivate.
    platform::clearIoFailure();
    if (platform::knownMissing(platform::stampOf(name))) return true;
    reportNotRemoved(MessageKind::Error, name, " (read-only, or in use); nothing was run");
    return false;
}

bool prepareForWriting(PreparedFile& file, const FileName& name) {
    // Only the address is kept, so the name must outlive the PreparedFile and stay unchanged until
    // leftNoFile has used it.
    file.name = &name;
    file.created = false;
    if (!clearName(name)) return false;
    if (!platform::othersMayReachFiles) return true;
    file.created = platform::keepPrivate(name);
    if (platform::takeIoFailure()) {
        LongText text;
        text.assign(name);
        text.append(" cannot be made readable by the user alone; nothing was run");
        reportMessage(MessageKind::Error, text);
        return false;
    }
    // The stamp is taken only for a file made here, while it is still empty; when `created` is
    // false the stamp is not set and must not be read.
    if (file.created) file.stamp = platform::stampOf(name);
    return true;
}

bool leftNoFile(const PreparedFile& file) {
    platform::FileStamp after = platform::stampOf(*file.name);
    // `created` is tested before the stamps because file.stamp has a value only then. Equal stamps
    // mean the prepared file looks untouched, so it is removed.
    if (platform::othersMayReachFiles && file.created && platform::sameStamp(file.stamp, after)) {
        removeWorkFile(*file.name);
        return false;
    }
    return platform::knownMissing(after);
}

void removeWorkFile(const FileName& name) {
    platform::deleteFile(name);
    // A warning needs both a failed deletion and an entry that still exists; failing to delete a
    // file that is not there stays silent.
    if (!platform::takeIoFailure() || !platform::entryExists(name, platform::attrFilesOnly)) return;
    reportNotRemoved(MessageKind::Warning, name, "; it is left behind");
}

const FileName* errorFileAside() {
    // These are the conditions under which usedWorkFiles sets the aside name; they must change
    // together, or a name that was never set could be returned.
    if (!platform::replaceAsideExtension || !config.createMacro || !config.writeErrorCopy) return nullptr;
    return &asideOfErrorFile;
}
