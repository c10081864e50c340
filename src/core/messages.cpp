#include "core/messages.h"

#include "core/config_block.h"
#include "core/run_state.h"
#include "platform/platform.h"

void writeOut(const char* text) { platform::writeConsole(text, static_cast<int>(std::strlen(text))); }
void writeOut(const char* text, int length) { platform::writeConsole(text, length); }
void writeLineEnd() { platform::writeConsoleLineEnd(); }

// The message goes out in one write, with what comes with it: an empty line
// written before it while the console was held, the bell, the empty line
// under it that a pause leaves.
void reportMessage(MessageKind kind, const char* text, int length) {
    if (length > 255) length = 255;
    platform::holdConsole();
    writeOut("ZAV");
    if (kind == MessageKind::Warning) writeOut(" Warning");
    if (kind == MessageKind::Error) writeOut(" Error");
    writeOut(":  ");
    writeOut(text, length);
    writeLineEnd();
    if (kind == MessageKind::Error) {
        // The bell is for someone at the console; in a file it is a stray byte.
        if (platform::outputIsConsole()) writeOut("\a");
        runState.exitCode = 129;
        if (config.pauseOnError) return waitForKey();
    }
    platform::releaseConsole();
}

void reportNotFound(const char* name, int length) {
    LongText text;
    FileName full;
    if (!platform::expandFullPath(name, length, full)) {
        // Looked for under a name cut short, it could not be found.
        platform::describeLongName(name, length, text);
    } else if (!platform::explainUnreachableName(name, length, " cannot be found", text)) {
        text.assign(name, length);
        text.append(" cannot be found");
    }
    reportMessage(MessageKind::Error, text);
}

void reportAround(MessageKind kind, const char* before, const char* middle, int length, const char* after,
                  bool withExtensions) {
    LongText text;
    text.assign(before);
    text.append(middle, length);
    text.append(after);
    int count = withExtensions ? static_cast<int>(config.extensionCount) : 0;
    for (int i = 0; i < count && i < maxExtensions; ++i) {
        text.append(' ');
        text.append(config.extensions[i].extension);
    }
    reportMessage(kind, text);
}

void reportInterrupted(int signalNumber) {
    platform::holdConsole();
    writeOut("ZAV Error:  Run interrupted");
    writeLineEnd();
    platform::releaseConsole();
    runState.exitCode = static_cast<uint16_t>(128 + signalNumber);
}

// Where no key is waited for, the empty line stays and the prompt is not
// written: in a file it would wait for nobody.
void waitForKey() {
    writeLineEnd();
    platform::releaseConsole();
    if (!platform::keyWaitHeld()) return;
    writeOut("Press any key to continue ");
    while (!platform::keyPressed()) {
    }
    platform::discardKeys();
    writeOut("                         \r");
}
