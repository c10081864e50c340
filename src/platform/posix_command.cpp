// POSIX only: running a command line through the host's shell, `INTERPRETER -c
// TEXT`. Assumes posix_spawn reports a failed exec through its own result, as
// glibc, musl and the BSDs do; the child's exit status is never looked at.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/posix_host.h"
#include "platform/posix_shell_quote.h"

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

StartResult resultOf(int error) {
    if (error == 0) return StartResult::Ended;
    if (error == ENOMEM || error == EAGAIN) return StartResult::OutOfMemory;
    return StartResult::Failed;
}

// ZAV ignores the keyboard's interrupt and quit while the child runs, as system()
// does, so that Ctrl-C stops the compiler and not the run around it.
struct HeldSignals {
    struct sigaction interrupt;
    struct sigaction quit;
};

void holdSignals(HeldSignals& held) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &held.interrupt);
    sigaction(SIGQUIT, &ignore, &held.quit);
}

void releaseSignals(const HeldSignals& held) {
    sigaction(SIGINT, &held.interrupt, nullptr);
    sigaction(SIGQUIT, &held.quit, nullptr);
}

// The child gets the default handling of both signals, except one that ZAV was
// started with ignored (a background job), which stays ignored, as with system().
// A default signal is also unblocked, so that it can reach the child at all.
int prepareChildSignals(posix_spawnattr_t& attributes, const HeldSignals& held) {
    sigset_t defaults;
    sigset_t mask;
    sigemptyset(&defaults);
    sigprocmask(SIG_SETMASK, nullptr, &mask);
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
    if (error == 0) error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    return error;
}

int spawnAndWait(const char* interpreter, char* text, const HeldSignals& held) {
    posix_spawnattr_t attributes;
    int error = posix_spawnattr_init(&attributes);
    if (error != 0) return error;
    error = prepareChildSignals(attributes, held);
    pid_t child = 0;
    if (error == 0) {
        char* argv[] = {const_cast<char*>(interpreter), const_cast<char*>("-c"), text, nullptr};
        error = posix_spawn(&child, interpreter, nullptr, &attributes, argv, environ);
    }
    posix_spawnattr_destroy(&attributes);
    if (error != 0) return error;
    // However the wait ends (even ECHILD, where SIGCHLD is ignored and the child
    // was reaped for us), the child has ended: that is all there is to learn.
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return 0;
}

}  // namespace

StartResult runInterpreter(const CommandText& command, const InsertedValues* inserted) {
    posix::DriveLookup drives{driveExists, posix::hostPathOf};
    int length = posix::buildShellText(command.data(), command.size(), inserted, drives, shellText,
                                       static_cast<int>(sizeof shellText) - 1);
    if (length < 0) return StartResult::Failed;
    shellText[length] = '\0';

    // COMSPEC names a host program, used as given.
    const char* interpreter = std::getenv("COMSPEC");
    if (!interpreter || !*interpreter) interpreter = "/bin/sh";

    HeldSignals held;
    holdSignals(held);
    int error = spawnAndWait(interpreter, shellText, held);
    releaseSignals(held);
    return resultOf(error);
}

}  // namespace platform
