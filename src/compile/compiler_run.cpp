#include "compile/compiler_run.h"

#include "core/messages.h"

void runCommandLine(const CommandText& command, const platform::InsertedValues* inserted) {
    // The echo comes first, so that a failed start still shows what was tried.
    writeOut(command);
    writeLineEnd();
    writeLineEnd();

    // Only whether the interpreter could be started is ours to judge; what the
    // compiler it runs makes of the command shows in the files it writes.
    switch (platform::runInterpreter(command, inserted)) {
    case platform::StartResult::Ended:
        return;
    case platform::StartResult::OutOfMemory:
        reportMessage(MessageKind::Error, "Not enough memory to execute command line");
        return;
    case platform::StartResult::Failed:
        reportMessage(MessageKind::Error, "DOS error on execution of target command line");
        return;
    }
}

void reportCutCommandLine() {
    reportMessage(MessageKind::Warning, "Command line longer than 127 characters, the rest is cut off");
}
