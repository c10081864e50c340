/*
 * Opens a pseudo-terminal, forks the program onto its slave side and works the master side from
 * the test. Output reaches the collected text only through drain, which both waiting loops call in
 * short slices until their deadline. A failed setup leaves the pid at -1, so started must be asked
 * first.
 */
#include "support/pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <gtest/gtest.h>

#include "support/run.h"
#include "support/spawn_vectors.h"

namespace zavtest {

PtyProgram::PtyProgram(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                       const std::string& cwd, int output) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    std::string slaveName = ptsname(master_);
    slave_ = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    if (slave_ < 0) return;

    // Built before the fork, so the child needs no allocation between fork and execve.
    SpawnVectors vectors(zavBinary(), args, env);

    pid_ = fork();
    if (pid_ != 0) return;
    // Only a session leader without a terminal gains one by opening it, so setsid comes before the
    // open.
    setsid();
    int tty = open(slaveName.c_str(), O_RDWR);  // becomes the controlling terminal
    if (tty < 0 || chdir(cwd.c_str()) != 0) _exit(120);
    dup2(tty, 0);
    dup2(output >= 0 ? output : tty, 1);
    dup2(tty, 2);
    // Drops the inherited master and slave copies; `output` already lives on as descriptor 1.
    for (int fd = 3; fd < 64; ++fd) close(fd);
    execve(vectors.argv[0], vectors.argv.data(), vectors.envp.data());
    _exit(121);
}

PtyProgram::~PtyProgram() {
    if (pid_ > 0 && !ended_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
}

bool PtyProgram::readUntil(const std::string& text, int ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (output_.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        drain(20);
    }
    return true;
}

void PtyProgram::drain(int ms) {
    struct pollfd p = {master_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return;
    char buffer[4096];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) output_.append(buffer, static_cast<size_t>(n));
}

int PtyProgram::waitForEnd(int ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (true) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // Once reaped, the pid may be reused, so the destructor must not kill it.
            ended_ = true;
            drain(50);
            // This is the raw wait status: an exit with 3 arrives as 768, which WEXITSTATUS turns
            // back into 3.
            return status;
        }
        if (std::chrono::steady_clock::now() >= deadline) return -1;
        drain(20);
    }
}

void PtyProgram::type(const std::string& keys) {
    if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) ADD_FAILURE();
}

tcflag_t PtyProgram::localModes() const {
    struct termios mode;
    return tcgetattr(slave_, &mode) == 0 ? mode.c_lflag : 0;
}

}  // namespace zavtest
