#include "core/messages.h"

#include "core/config_block.h"
#include "core/run_state.h"
#include "platform/platform.h"

void writeOut(const char* text) { platform::writeConsole(text, static_cast<int>(std::strlen(text))); }
void writeOut(const char* text, int length) { platform::writeConsole(text, length); }
void writeLineEnd() { platform::writeConsoleLineEnd(); }

void reportMessage(MessageKind kind, const char* text, int length) {
    if (length > 255) length = 255;
    writeOut("ZAV");
    if (kind == MessageKind::Warning) writeOut(" Warning");
    if (kind == MessageKind::Error) writeOut(" Error");
    writeOut(":  ");
    writeOut(text, length);
    writeLineEnd();
    if (kind != MessageKind::Error) return;
    writeOut("\a");
    runState.exitCode = 129;
    if (config.pauseOnError) waitForKey();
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
    writeOut("ZAV Error:  Run interrupted");
    writeLineEnd();
    runState.exitCode = static_cast<uint16_t>(128 + signalNumber);
}

void waitForKey() {
    writeLineEnd();
    writeOut("Press any key to continue ");
    while (!platform::keyPressed()) {
    }
    platform::discardKeys();
    writeOut("                         \r");
}
