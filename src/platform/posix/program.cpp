// POSIX only: start-up, program parameters, environment and the end of the
// process. The other POSIX services live in the files beside this one in
// posix/; all of them may assume a POSIX host (Linux, macOS).
#include "platform/host.h"
#include "platform/platform.h"
#include "platform/posix/posix.h"

#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

namespace platform {

namespace {

int argumentCount = 0;
char** arguments = nullptr;

// Warnings and Errors found at start-up wait here until the driver takes them.
StartupNotice queuedNotices[8];
int queuedCount = 0;
int takenCount = 0;

// PATH as a DOS list: absolute entries as DOS names (left out when no drive
// holds them), relative ones with "/" turned into "\", an empty one as ".".
void convertSearchPath(const char* value, LongText& out) {
    out.clear();
    bool first = true;
    const char* p = value;
    while (true) {
        const char* end = std::strchr(p, ':');
        int length = end ? static_cast<int>(end - p) : static_cast<int>(std::strlen(p));
        char entry[posix::hostPathCapacity];
        char dos[posix::hostPathCapacity];
        bool keep = length < posix::hostPathCapacity;
        if (keep) {
            std::memcpy(entry, p, static_cast<size_t>(length));
            entry[length] = '\0';
            if (length == 0) {
                std::strcpy(dos, ".");
            } else if (entry[0] == '/') {
                keep = posix::dosNameOf(entry, dos, sizeof dos);
            } else {
                for (int i = 0; i <= length; ++i) dos[i] = entry[i] == '/' ? '\\' : entry[i];
            }
        }
        if (keep) {
            if (!first) out.append(';');
            out.append(dos);
            first = false;
        }
        if (!end) break;
        p = end + 1;
    }
}

}  // namespace

void initialize(int argc, char** argv) {
    argumentCount = argc;
    arguments = argv;
    queuedCount = 0;
    takenCount = 0;
    clearIoFailure();
    // A console closed under us (zav ... | head -1), or a file grown to the
    // size limit (ulimit -f), makes writes fail, not the program end half-way
    // through its files: the failure is reported like any other.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    sigaction(SIGXFSZ, &ignore, nullptr);
    host::forgetWords();
    posix::forgetInterrupts();
    posix::loadDrives();
}

bool takeStartupNotice(StartupNotice& notice) {
    if (takenCount >= queuedCount) return false;
    notice = queuedNotices[takenCount++];
    return true;
}

void ownExecutableName(FileName& out) {
    out.clear();
    char host[posix::hostPathCapacity];
    char dos[posix::hostPathCapacity];
    if (!posix::ownExecutablePath(host, sizeof host)) return;
    if (!posix::dosNameOf(host, dos, sizeof dos)) return;
    out.assign(dos);
}

int majorVersion() { return 3; }

// A host path that starts at the root looks like a switch to the command line.
const char* usageNote() {
    return "FILE beginning with / reads as a switch: name it relative (src/x.c) or by drive (C:\\SRC\\X.C)";
}

void exitProcess(int code) {
    posix::restoreTerminal();
    _exit(code);
}

void readEnvironment(const char* name, LongText& value) {
    value.clear();
    const char* text = std::getenv(name);
    if (!text) return;
    if (std::strcmp(name, "PATH") == 0) {
        convertSearchPath(text, value);
        return;
    }
    if (std::strcmp(name, "TMP") == 0 && text[0] == '/') {
        char dos[posix::hostPathCapacity];
        if (posix::dosNameOf(text, dos, sizeof dos)) value.assign(dos);
        return;
    }
    value.assign(text);
}

}  // namespace platform

namespace platform::posix {

void reportNotice(bool isError, const LongText& text) {
    if (queuedCount >= static_cast<int>(sizeof queuedNotices / sizeof queuedNotices[0])) return;
    StartupNotice& notice = queuedNotices[queuedCount++];
    notice.isError = isError;
    notice.text.assign(text);
}

bool ownExecutablePath(char* out, int capacity) {
#if defined(__APPLE__)
    char raw[PATH_MAX];
    uint32_t size = sizeof raw;
    if (_NSGetExecutablePath(raw, &size) != 0) return false;
    char resolved[PATH_MAX];
    if (!realpath(raw, resolved)) return false;
    int length = static_cast<int>(std::strlen(resolved));
    if (length + 1 > capacity) return false;
    std::memcpy(out, resolved, static_cast<size_t>(length) + 1);
    return true;
#else
    ssize_t length = readlink("/proc/self/exe", out, static_cast<size_t>(capacity - 1));
    if (length <= 0 || length >= capacity - 1) return false;
    out[length] = '\0';
    return true;
#endif
}

}  // namespace platform::posix

namespace platform::host {

const char* environmentValue(const char* name) { return std::getenv(name); }

void setEnvironmentValue(const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
}

// The command tail is the arguments joined by single blanks, so its words are
// the words of the arguments, none spanning two.
bool nextWord(WordPlace& place, const char*& start, int& length) {
    if (place.argument == 0) place.argument = 1;
    for (; place.argument < argumentCount; ++place.argument, place.at = nullptr) {
        if (!place.at) place.at = arguments[place.argument];
        if (words::next(place.at, start, length)) return true;
    }
    return false;
}

}  // namespace platform::host
