// POSIX only: the key wait. On a terminal the wait puts the terminal into
// non-canonical, no-echo mode, so that one key (not a whole line) ends it and
// nothing typed shows; the mode it had is put back on every way out, an
// interrupt included. The wait is held only when standard input and standard
// output are both terminals: without one there is nobody to wait for, and a
// prompt that went into a file or a pipe (zav /S > list.txt) is seen by
// nobody.
#include "platform/platform.h"
#include "platform/posix/posix.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace platform {

namespace {

// The signals that end the program while it waits; each of them must leave
// the terminal as the user had it.
constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int endingSignalCount = sizeof endingSignals / sizeof endingSignals[0];

struct termios savedMode;
volatile sig_atomic_t modeChanged = 0;
struct sigaction previousActions[endingSignalCount];
bool handlerInstalled[endingSignalCount];

void restoreAndEnd(int signalNumber) {
    if (modeChanged) tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
    modeChanged = 0;
    // SA_RESETHAND has put the default action back: raising again ends the
    // program by this signal, as if we had never caught it.
    raise(signalNumber);
}

void installHandlers() {
    struct sigaction action = {};
    action.sa_handler = restoreAndEnd;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int s : endingSignals) sigaddset(&action.sa_mask, s);
    for (int i = 0; i < endingSignalCount; ++i) {
        handlerInstalled[i] = false;
        if (sigaction(endingSignals[i], nullptr, &previousActions[i]) != 0) continue;
        // A signal our starter told us to ignore stays ignored.
        if (previousActions[i].sa_handler == SIG_IGN) continue;
        handlerInstalled[i] = sigaction(endingSignals[i], &action, nullptr) == 0;
    }
}

void removeHandlers() {
    for (int i = 0; i < endingSignalCount; ++i) {
        if (handlerInstalled[i]) sigaction(endingSignals[i], &previousActions[i], nullptr);
        handlerInstalled[i] = false;
    }
}

bool enterKeyMode() {
    if (modeChanged) return true;
    if (tcgetattr(STDIN_FILENO, &savedMode) != 0) return false;
    struct termios keyMode = savedMode;
    keyMode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    keyMode.c_cc[VMIN] = 1;
    keyMode.c_cc[VTIME] = 0;
    installHandlers();
    modeChanged = 1;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &keyMode) == 0) return true;
    posix::restoreTerminal();
    return false;
}

// Waits for input without spinning: a byte waiting, a hang-up or an error
// all end the wait.
bool waitForInput(int timeoutMs) {
    struct pollfd input = {STDIN_FILENO, POLLIN, 0};
    while (true) {
        int ready = poll(&input, 1, timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        return ready != 0;
    }
}

}  // namespace

bool keyWaitHeld() { return isatty(STDIN_FILENO) && outputIsConsole(); }

bool keyPressed() {
    // The key mode stays on until discardKeys, so that the rest of a key that
    // sends several bytes is not echoed before it is discarded.
    if (!enterKeyMode()) return true;
    waitForInput(-1);
    return true;
}

void discardKeys() {
    tcflush(STDIN_FILENO, TCIFLUSH);
    // The bytes of one key (a cursor key sends three) may arrive a moment
    // apart; they all go.
    for (int i = 0; modeChanged && i < 20 && waitForInput(10); ++i) tcflush(STDIN_FILENO, TCIFLUSH);
    posix::restoreTerminal();
    writeConsole("\r", 1);
}

}  // namespace platform

namespace platform::posix {

void restoreTerminal() {
    if (!modeChanged) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
    modeChanged = 0;
    removeHandlers();
}

}  // namespace platform::posix
