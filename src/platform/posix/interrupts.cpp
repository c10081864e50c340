// POSIX only: interrupts. Once caught, SIGINT, SIGQUIT, SIGTERM and SIGHUP (the
// terminal closed) only note themselves; the program stops where it can leave
// nothing half-written, and ends with 128 + the signal number, as shell tools do.
#include "platform/platform.h"
#include "platform/posix/posix.h"

#include <signal.h>

namespace platform {

namespace {

constexpr int caughtSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

volatile sig_atomic_t noted = 0;

void note(int signalNumber) {
    if (noted == 0) noted = signalNumber;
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

void noteInterrupt(int signalNumber) { note(signalNumber); }

void forgetInterrupts() { noted = 0; }

}  // namespace platform::posix
