// POSIX only: interrupts. Once caught, SIGINT, SIGQUIT, SIGTERM and SIGHUP (the
// terminal closed) only note themselves, and are passed on to a command that
// runs; the program stops where it can leave nothing half-written, and ends
// with 128 + the signal number, as shell tools do.
#include "platform/platform.h"
#include "platform/posix/posix.h"

#include <signal.h>

#include <cerrno>

namespace platform {

namespace {

constexpr int caughtSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

volatile sig_atomic_t noted = 0;

// The command running, as the interrupts are passed on to it: the negated
// number of its process group of its own, the process id of the interpreter
// where it shares the program's group, 0 while none runs.
volatile sig_atomic_t command = 0;

// A command in a group of its own gets every interrupt, and is continued
// should the terminal have stopped it, so that it can act on it. One in the
// program's group has had the interrupts of the terminal already, which
// signals the whole group: it is given what was sent to the program alone.
void passOn(int signalNumber) {
    pid_t to = static_cast<pid_t>(command);
    if (to < 0) {
        kill(to, signalNumber);
        kill(to, SIGCONT);
    } else if (to > 0 && (signalNumber == SIGTERM || signalNumber == SIGHUP)) {
        kill(to, signalNumber);
    }
}

void note(int signalNumber) {
    int error = errno;
    if (noted == 0) noted = signalNumber;
    passOn(signalNumber);
    errno = error;
}

// A signal the program was started with ignored (a background job's interrupt)
// stays ignored.
void noteInsteadOf(int signalNumber, struct sigaction* previous) {
    struct sigaction current;
    if (sigaction(signalNumber, nullptr, &current) != 0) return;
    if (previous) *previous = current;
    if (current.sa_handler == SIG_IGN) return;
    struct sigaction action = {};
    action.sa_handler = note;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void catchInterrupts() {
    for (int s : caughtSignals) noteInsteadOf(s, nullptr);
}

int interruption() { return noted; }

}  // namespace platform

namespace platform::posix {

void holdInterrupts(struct sigaction& interrupt, struct sigaction& quit) {
    noteInsteadOf(SIGINT, &interrupt);
    noteInsteadOf(SIGQUIT, &quit);
}

void noteInterrupt(int signalNumber) {
    if (noted == 0) noted = signalNumber;
}

void blockInterrupts(sigset_t& before) {
    sigset_t caught;
    sigemptyset(&caught);
    for (int s : caughtSignals) sigaddset(&caught, s);
    sigprocmask(SIG_BLOCK, &caught, &before);
}

void passInterruptsTo(pid_t child, bool ownGroup) {
    command = ownGroup ? -child : child;
    // One noted before the command started is its too.
    if (noted != 0) passOn(noted);
}

void stopPassingInterrupts() { command = 0; }

void forgetInterrupts() { noted = 0; }

}  // namespace platform::posix
