// POSIX only: running a command line through the host's shell, `INTERPRETER -c
// TEXT`. Assumes posix_spawn reports a failed exec through its own result, as
// glibc, musl and the BSDs do, so that a failed start and a command that failed
// (the shell's own exit status, 127 for a compiler that is not there) stay apart.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/posix/posix.h"
#include "platform/posix/shell_quote.h"

#ifdef __APPLE__
#include <crt_externs.h>
#define environ (*_NSGetEnviron())
#else
extern char** environ;
#endif

namespace platform {
namespace {

// The whole command, every value turned into a quoted host path, fits with room
// to spare; a text that does not fit is not started at all.
char shellText[16 * 1024];

// The name that kept the last command from starting, for explainRefusedName.
char refusedName[256];

bool matchesSeveral(const char* dosName, int length) {
    posix::SeveralEntries several;
    return posix::severalEntriesOf(dosName, length, several);
}

StartResult resultOf(int error) {
    if (error == 0) return StartResult::Ended;
    if (error == ENOMEM || error == EAGAIN) return StartResult::OutOfMemory;
    return StartResult::Failed;
}

// ZAV does not end on the keyboard's interrupt and quit while the child runs,
// as with system(): Ctrl-C stops the compiler, and the run around it then
// stops cleanly (posix::holdInterrupts notes them instead).
struct HeldSignals {
    struct sigaction interrupt;
    struct sigaction quit;
};

void holdSignals(HeldSignals& held) {
    posix::holdInterrupts(held.interrupt, held.quit);
}

void releaseSignals(const HeldSignals& held) {
    sigaction(SIGINT, &held.interrupt, nullptr);
    sigaction(SIGQUIT, &held.quit, nullptr);
}

// The child gets the default handling of both signals, except one that ZAV was
// started with ignored (a background job), which stays ignored, as with system().
// A default signal is also unblocked, so that it can reach the child at all.
// SIGPIPE and SIGXFSZ, which ZAV itself ignores, are the child's defaults again.
// The mask is ZAV's own as it was before the start.
int prepareChildSignals(posix_spawnattr_t& attributes, const HeldSignals& held, sigset_t mask) {
    sigset_t defaults;
    sigemptyset(&defaults);
    constexpr int ignoredByZav[] = {SIGPIPE, SIGXFSZ};
    for (int s : ignoredByZav) {
        sigaddset(&defaults, s);
        sigdelset(&mask, s);
    }
    if (held.interrupt.sa_handler != SIG_IGN) {
        sigaddset(&defaults, SIGINT);
        sigdelset(&mask, SIGINT);
    }
    if (held.quit.sa_handler != SIG_IGN) {
        sigaddset(&defaults, SIGQUIT);
        sigdelset(&mask, SIGQUIT);
    }
    int error = posix_spawnattr_setsigdefault(&attributes, &defaults);
    if (error == 0) error = posix_spawnattr_setsigmask(&attributes, &mask);
    return error;
}

// Whether ZAV runs in the foreground of its terminal. Then the command stays
// in ZAV's process group: the terminal's Ctrl-C, Ctrl-Z and hang-up reach it
// there as they reach ZAV, and it may read the terminal. Elsewhere (no
// terminal, a background job, under timeout, an editor or a service manager)
// it gets a group of its own, so that what ZAV alone is sent reaches all of it.
bool inTerminalForeground() {
    int terminal = open("/dev/tty", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (terminal < 0) return false;
    bool foreground = tcgetpgrp(terminal) == getpgrp();
    close(terminal);
    return foreground;
}

// Waits for the child that has started, and fills in how it ended.
void waitFor(pid_t child, ChildEnd& end) {
    int status = 0;
    int waited;
    while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    posix::stopPassingInterrupts();
    // Where SIGCHLD is ignored the child was reaped for us (ECHILD): it has
    // ended, but how is not known.
    if (waited < 0) return;
    end.statusKnown = true;
    if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) {
        end.signal = WTERMSIG(status);
        // A compiler ended by the keyboard's interrupt or quit was interrupted
        // by the user, as if the run itself had been.
        if (end.signal == SIGINT || end.signal == SIGQUIT) posix::noteInterrupt(end.signal);
    }
}

// Starts the child, in a process group of its own unless ZAV runs in the
// foreground of its terminal; returns the start's error (0: it started).
// Called with the caught interrupts blocked, `mask` being ZAV's mask before.
int spawn(const char* interpreter, char* text, const HeldSignals& held, const sigset_t& mask, bool ownGroup,
          pid_t& child) {
    posix_spawnattr_t attributes;
    int error = posix_spawnattr_init(&attributes);
    if (error != 0) return error;
    error = prepareChildSignals(attributes, held, mask);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | (ownGroup ? POSIX_SPAWN_SETPGROUP : 0);
    if (error == 0) error = posix_spawnattr_setpgroup(&attributes, 0);
    if (error == 0) error = posix_spawnattr_setflags(&attributes, flags);
    if (error == 0) {
        char* argv[] = {const_cast<char*>(interpreter), const_cast<char*>("-c"), text, nullptr};
        error = posix_spawn(&child, interpreter, nullptr, &attributes, argv, environ);
    }
    posix_spawnattr_destroy(&attributes);
    return error;
}

// Starts the child and waits for it; returns the start's error (0: it started
// and has ended) and fills in how it ended. The interrupts that come from its
// start on are passed on to it.
int spawnAndWait(const char* interpreter, char* text, const HeldSignals& held, ChildEnd& end) {
    sigset_t mask;
    posix::blockInterrupts(mask);
    bool ownGroup = !inTerminalForeground();
    pid_t child = 0;
    int error = spawn(interpreter, text, held, mask, ownGroup, child);
    if (error == 0) posix::passInterruptsTo(child, ownGroup);
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    if (error == 0) waitFor(child, end);
    return error;
}

}  // namespace

ChildEnd runInterpreter(const CommandText& command, const InsertedValues* inserted) {
    ChildEnd end{StartResult::Failed, '\0', false, 0, 0};
    posix::DriveLookup drives{driveExists, posix::hostPathOf, matchesSeveral};
    posix::ShellTextProblem problem;
    int length = posix::buildShellText(command.data(), command.size(), inserted, drives, shellText,
                                       static_cast<int>(sizeof shellText) - 1, &problem);
    if (length < 0) {
        end.named = problem.named;
        if (problem.why == posix::ShellRefusal::NoSuchDrive) end.start = StartResult::NoSuchDrive;
        if (problem.why == posix::ShellRefusal::ValueReadAsCode) end.start = StartResult::ValueReadAsCode;
        if (problem.why == posix::ShellRefusal::DoesNotFit) end.start = StartResult::TooLong;
        if (problem.why == posix::ShellRefusal::SeveralEntries) {
            end.start = StartResult::SeveralEntries;
            std::strcpy(refusedName, problem.name);
        }
        return end;
    }
    shellText[length] = '\0';

    // COMSPEC names a host program, used as given.
    const char* interpreter = std::getenv("COMSPEC");
    if (!interpreter || !*interpreter) interpreter = "/bin/sh";

    HeldSignals held;
    holdSignals(held);
    int error = spawnAndWait(interpreter, shellText, held, end);
    releaseSignals(held);
    posix::entriesMayHaveChanged();
    end.start = resultOf(error);
    return end;
}

bool explainRefusedName(LongText& message) {
    constexpr char what[] = " in the command line stands for no file";
    int length = static_cast<int>(std::strlen(refusedName));
    // The entries may have changed since; the command was not run either way.
    if (explainUnreachableName(refusedName, length, what, message)) return true;
    message.assign(refusedName, length);
    message.append(what);
    return true;
}

}  // namespace platform
