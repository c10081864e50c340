// Test support for the tests that must not hang: runs the built program with a
// chosen standard input and a deadline, and reports how much memory it took.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/zav_run.h"

namespace zavtest {

// SilentPipe and EndedPipe are set up alike in the child and differ in when runBounded closes the
// write end: after the output has ended, or right after the spawn.
enum class Input {
    Closed,       // no descriptor 0 at all
    DevNull,      // /dev/null
    SilentPipe,   // a pipe whose writer stays open and never writes
    EndedPipe,    // a pipe already at its end
};

struct BoundedRun {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;   // exactly this, plus PATH=/usr/bin:/bin when not given
    std::string cwd;
    Input input = Input::EndedPipe;
    int deadlineSeconds = 20;
};

// What came of one run. A deadline kill still fills every field: the output read so far is kept,
// and the exit code and memory come from reaping the killed process.
struct BoundedResult {
    bool timedOut = false;   // killed at the deadline
    int exitCode = -1;
    std::string out;
    long peakKilobytes = 0;  // the program's largest resident size
};

inline BoundedResult runBounded(const BoundedRun& spec) {
    std::string program = zavBinary();
    SpawnVectors vectors(program, spec.args, spec.env);

    int outPipe[2];
    int inPipe[2] = {-1, -1};
    if (pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    switch (spec.input) {
    case Input::Closed: posix_spawn_file_actions_addclose(&actions, 0); break;
    case Input::DevNull: posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0); break;
    case Input::SilentPipe:
    case Input::EndedPipe:
        // Close-on-exec matters here: a child that inherited the write end of its own input would
        // hold that pipe open itself and never see its end. The copy made on descriptor 0 does not
        // carry the flag, so it survives the exec.
        if (pipe2(inPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
        break;
    }
    // Standard output and standard error share one pipe, so the result's text holds both in the
    // order they were written.
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 2);

    // The spawned program inherits the current directory, so the whole test process moves there
    // for the spawn and back again, before the spawn's own result is looked at.
    std::string oldCwd = std::filesystem::current_path().string();
    if (!spec.cwd.empty() && chdir(spec.cwd.c_str()) != 0) throw std::runtime_error("chdir failed");
    pid_t pid;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, vectors.argv.data(), vectors.envp.data());
    if (chdir(oldCwd.c_str()) != 0) throw std::runtime_error("chdir back failed");
    posix_spawn_file_actions_destroy(&actions);
    // While the parent still held this write end, read could never report the end of the output,
    // and each run would last until its deadline.
    close(outPipe[1]);
    if (inPipe[0] >= 0) close(inPipe[0]);
    if (spec.input == Input::EndedPipe) close(inPipe[1]);
    if (rc != 0) throw std::runtime_error("spawn failed");

    BoundedResult result;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(spec.deadlineSeconds);
    char buffer[4096];
    while (true) {
        // Worked out afresh each round, so output does not extend the deadline: with 20 seconds
        // allowed and a chunk arriving after 5, the next poll waits at most 15000 ms. Less than a
        // whole millisecond left counts as none.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        struct pollfd fd = {outPipe[0], POLLIN, 0};
        int ready = poll(&fd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        // A poll that ran out of time returns 0 and goes back to the top, where the deadline check
        // does the killing.
        if (ready <= 0) continue;
        ssize_t n = read(outPipe[0], buffer, sizeof buffer);
        if (n <= 0) break;
        result.out.append(buffer, static_cast<size_t>(n));
    }
    close(outPipe[0]);
    if (spec.input == Input::SilentPipe) close(inPipe[1]);
    int status = 0;
    // wait4 reports the usage of the process it reaps, so earlier and larger runs in the same test
    // process do not raise this peak, as they would in getrusage's total for children.
    struct rusage usage {};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    // A death by signal is told as the shell tells it: SIGKILL is 9, so a run killed at the
    // deadline gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.peakKilobytes = usage.ru_maxrss;
    return result;
}

}  // namespace zavtest
