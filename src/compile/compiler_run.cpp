/*
 * Runs one expanded command line through the command interpreter and reports failed starts as
 * Errors. The command is echoed, then run, and how it ended goes back to the caller unchanged,
 * whether or not a message was written. A child that did start gets no message here, so judging
 * its result is left to the caller.
 */
#include "compile/compiler_run.h"

#include "core/messages.h"

platform::ChildEnd runCommandLine(const CommandText& command, const platform::InsertedValues* inserted) {
    // The echo comes first, so that a failed start still shows what was tried.
    platform::holdConsole();
    writeOut(command);
    writeLineEnd();
    writeLineEnd();
    platform::releaseConsole();

    platform::ChildEnd end = platform::runInterpreter(command, inserted);
    LongText text;
    switch (end.start) {
    case platform::StartResult::Ended:
        break;
    case platform::StartResult::OutOfMemory:
        reportMessage(MessageKind::Error, "Not enough memory to execute command line");
        break;
    case platform::StartResult::Failed:
        reportMessage(MessageKind::Error, "DOS error on execution of target command line");
        break;
    case platform::StartResult::TooLong:
        reportMessage(MessageKind::Error, "Command line too long for the command interpreter, not run");
        break;
    case platform::StartResult::NoSuchDrive:
        text.assign("Command line names drive ");
        // With Q as the named drive the message reads "Command line names drive Q:, which does not
        // exist; not run".
        text.append(end.named);
        text.append(":, which does not exist; not run");
        reportMessage(MessageKind::Error, text);
        break;
    case platform::StartResult::ValueReadAsCode:
        if (!platform::valuesMayBeReadAsCode) break;
        text.assign("Command line puts $");
        text.append(end.named);
        text.append(platform::valueReadAsCodePlace);
        reportMessage(MessageKind::Error, text);
        break;
    case platform::StartResult::SeveralEntries:
        // The text is filled in by the call itself and reported only when that returns true.
        if (platform::explainRefusedName(text)) reportMessage(MessageKind::Error, text);
        break;
    }
    return end;
}

void reportCommandTooLong(MessageKind kind) {
    // The 127 is the capacity of CommandText and has to change with it.
    reportMessage(kind, "Command line longer than 127 characters, not run");
}
