/*
 * Turns a run's description into an environment, a set of descriptors and a spawned process, then
 * collects what it writes. Both output pipes are read in one poll loop, since a program blocked on
 * a full error pipe would never finish its standard output. The process is reaped only after that
 * loop, which ends when both pipes have ended, the deadline has passed or poll fails.
 */
#include "support/run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "support/spawn_vectors.h"

namespace zavtest {

std::string zavBinary() { return ZAV_BINARY; }

namespace {

std::map<std::string, std::string> environmentOf(const Run& spec) {
    std::map<std::string, std::string> env = spec.env;
    if (!spec.drives.empty()) {
        std::string mapping;
        // Drives C on /a and E on /b give "C=/a;E=/b".
        for (const auto& [letter, hostDir] : spec.drives)
            mapping += (mapping.empty() ? "" : ";") + std::string(1, letter) + "=" + hostDir;
        env["ZAV_DRIVES"] = mapping;
    }
    std::string preload;
    // A console log alone loads the library too, with an empty rule list.
    if (!spec.faults.empty() || !spec.consoleLog.empty()) {
        preload = ZAV_FAULT_SHIM;
        env["ZAV_FAULT"] = spec.faults;
        env["ZAV_FAULT_LOG"] = spec.faultLog;
        if (!spec.consoleLog.empty()) env["ZAV_CONSOLE_LOG"] = spec.consoleLog;
    }
    if (!spec.pathSteps.empty()) {
        // LD_PRELOAD takes several libraries separated by colons, so the counter can join the
        // fault library.
        preload += (preload.empty() ? "" : ":") + std::string(ZAV_PATH_STEPS_SHIM);
        env["ZAV_PATH_STEPS"] = spec.pathSteps;
    }
    if (!preload.empty()) {
        env["LD_PRELOAD"] = preload;
        // A sanitized program wants its runtime first among the loaded libraries.
        env["ASAN_OPTIONS"] = "verify_asan_link_order=0";
    }
    return env;
}

}  // namespace

Result run(const Run& spec) {
    std::string program = spec.program.empty() ? zavBinary() : spec.program;
    SpawnVectors vectors(program, spec.args, environmentOf(spec));

    int inPipe[2] = {-1, -1}, outPipe[2], errPipe[2];
    // Close-on-exec keeps the pipes' original descriptors out of the program; the copies made by
    // dup2 lose the flag and stay open there.
    if (pipe2(outPipe, O_CLOEXEC) || pipe2(errPipe, O_CLOEXEC)) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    switch (spec.input) {
    case Input::Closed: posix_spawn_file_actions_addclose(&actions, 0); break;
    case Input::DevNull: posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0); break;
    case Input::EndedPipe:
    case Input::SilentPipe:
        // Were the write end to reach the program, it would hold its own input open and never see
        // the end of an ended pipe.
        if (pipe2(inPipe, O_CLOEXEC)) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
        break;
    }
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    if (spec.outputClosed) {
        ::close(outPipe[0]);
        // The -1 keeps the closed reader out of the poll loop and the final closing.
        outPipe[0] = -1;
    }
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);

    // The test process changes directory around the start, so that posix_spawn
    // stays usable on hosts without posix_spawn_file_actions_addchdir; one
    // start at a time, since the directory belongs to the whole process.
    static std::mutex startLock;
    // Held until the old directory is back, or a second thread could record this run's directory
    // as the one to return to.
    std::unique_lock<std::mutex> starting(startLock);
    std::string cwd = spec.cwd.empty() ? std::filesystem::current_path().string() : spec.cwd;
    std::string oldCwd = std::filesystem::current_path().string();
    if (::chdir(cwd.c_str()) != 0) throw std::runtime_error("chdir failed: " + cwd);
    pid_t pid;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, vectors.argv.data(), vectors.envp.data());
    if (::chdir(oldCwd.c_str()) != 0) throw std::runtime_error("chdir back failed");
    starting.unlock();
    // The parent's write ends have to go as well: while one is open, the reads below never meet
    // the end of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (inPipe[0] >= 0) ::close(inPipe[0]);
    if (spec.input == Input::EndedPipe) ::close(inPipe[1]);
    if (rc != 0) throw std::runtime_error(std::string("spawn failed: ") + std::strerror(rc));

    Result result;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(spec.deadlineSeconds);
    int outFd = outPipe[0], errFd = errPipe[0];
    char buffer[65536];
    while (outFd >= 0 || errFd >= 0) {
        // Without a deadline the timeout stays -1 and poll waits as long as it takes.
        int timeout = -1;
        if (spec.deadlineSeconds > 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // Less than a whole millisecond left is cut to 0 and counts as passed.
            if (left.count() <= 0) {
                result.timedOut = true;
                ::kill(pid, SIGKILL);
                break;
            }
            timeout = static_cast<int>(left.count());
        }
        struct pollfd fds[2];
        int n = 0;
        if (outFd >= 0) fds[n++] = {outFd, POLLIN, 0};
        if (errFd >= 0) fds[n++] = {errFd, POLLIN, 0};
        int ready = ::poll(fds, n, timeout);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        for (int i = 0; i < n; ++i) {
            // Other events than POLLIN count too: a pipe whose writers are gone may report only
            // POLLHUP, and the read then returns 0 and retires it.
            if (!fds[i].revents) continue;
            int fd = fds[i].fd;
            ssize_t r = ::read(fd, buffer, sizeof buffer);
            if (r <= 0) {
                ::close(fd);
                if (fd == outFd) outFd = -1; else errFd = -1;
                continue;
            }
            (fd == outFd ? result.out : result.err).append(buffer, static_cast<size_t>(r));
        }
    }
    if (outFd >= 0) ::close(outFd);
    if (errFd >= 0) ::close(errFd);
    // Kept open until here so that the program's input stays silent rather than ended.
    if (spec.input == Input::SilentPipe) ::close(inPipe[1]);
    int status = 0;
    struct rusage usage {};
    // wait4 reports the resources of this one child, where getrusage would mix in earlier runs.
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    // Death by a signal follows the shell's convention: SIGKILL, 9, gives 137, as after a missed
    // deadline.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.peakKilobytes = usage.ru_maxrss;
    return result;
}

}  // namespace zavtest
