// Windows only: start-up, program parameters, environment and the end of the
// process. The other Win32 services live in the files beside this one in
// win32/; all of them may assume a Win32 host.
#include "platform/host.h"
#include "platform/platform.h"

#include <windows.h>

#include <cstring>

namespace platform {

namespace {

// The command line as Windows gives it, with the program's name in front.
const char* commandLine = "";

// The value of a variable may be as long as the system allows, and only then
// is it cut to a text.
char variableValue[32767];

// The tail begins after the program's name: a quoted name runs to its closing
// quote, any other to the first blank or control character.
const char* commandTail() {
    const char* p = commandLine;
    if (*p == '"') {
        ++p;
        while (*p && *p != '"') ++p;
        if (*p) ++p;
        return p;
    }
    while (*p && !words::separates(*p)) ++p;
    return p;
}

}  // namespace

void initialize(int, char**) {
    const char* line = GetCommandLineA();
    commandLine = line ? line : "";
    clearIoFailure();
}

// Names are the system's own here: nothing to report at start-up.
bool takeStartupNotice(StartupNotice&) { return false; }

void ownExecutableName(FileName& out) {
    out.clear();
    char name[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(nullptr, name, sizeof name);
    if (n == 0 || n >= sizeof name) return;
    out.assign(name, static_cast<int>(n));
}

// Every Windows the program runs on has the services of DOS 3 and later.
int majorVersion() { return 3; }

const char* usageNote() { return ""; }

void exitProcess(int code) { ExitProcess(static_cast<UINT>(code)); }

void readEnvironment(const char* name, LongText& value) {
    value.clear();
    DWORD n = GetEnvironmentVariableA(name, variableValue, sizeof variableValue);
    if (n == 0 || n >= sizeof variableValue) return;
    value.assign(variableValue, static_cast<int>(n));
}

}  // namespace platform

namespace platform::host {

const char* environmentValue(const char* name) {
    DWORD n = GetEnvironmentVariableA(name, variableValue, sizeof variableValue);
    return n == 0 || n >= sizeof variableValue ? nullptr : variableValue;
}

// The processes it starts get the program's own environment block.
void setEnvironmentValue(const char* name, const char* value) { SetEnvironmentVariableA(name, value); }

bool nextWord(WordPlace& place, const char*& start, int& length) {
    if (!place.at) place.at = commandTail();
    return words::next(place.at, start, length);
}

}  // namespace platform::host
