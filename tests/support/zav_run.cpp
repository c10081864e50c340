/*
 * Runs a program as a child process and gathers all it prints, and keeps the temporary tree a test
 * puts its files in. A call to run builds the argument and environment vectors, starts the child
 * with its three standard streams on pipes, feeds and drains them in one poll loop, and collects
 * the exit status once both outputs have ended. The child inherits its directory from a brief
 * chdir of the whole test process, so no other thread may rely on the current directory meanwhile.
 * Setup failures throw std::runtime_error.
 */
#include "support/zav_run.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zavtest {

std::string zavBinary() { return ZAV_BINARY; }

TempTree::TempTree() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zavtest-XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated buffer; the
    // chosen name is read back from it.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
    root_ = buffer.data();
}

TempTree::~TempTree() {
    std::error_code ignored;
    // A test may have taken permissions off the root; the owner's are put back first, or
    // remove_all could not empty it. Errors go to a code because a destructor must not throw.
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(root_, ignored);
}

void TempTree::write(const std::string& relative, const std::string& bytes, bool executable) const {
    std::string full = path(relative);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (executable) ::chmod(full.c_str(), 0755);
}

void TempTree::makeDirectory(const std::string& relative) const {
    std::filesystem::create_directories(path(relative));
}

bool TempTree::exists(const std::string& relative) const { return fileExists(path(relative)); }

std::string TempTree::read(const std::string& relative) const { return readFile(path(relative)); }

std::string readFile(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool fileExists(const std::string& hostPath) {
    struct stat info;
    // lstat does not follow links, so a dangling symbolic link counts as existing.
    return ::lstat(hostPath.c_str(), &info) == 0;
}

SpawnVectors::SpawnVectors(const std::string& program, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& env) {
    argStrings.push_back(program);
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    if (!env.count("PATH")) envStrings.push_back("PATH=/usr/bin:/bin");
    for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
    // The pointers are taken once the string vectors are complete: a later push_back could
    // reallocate and leave them dangling. For the same reason the struct cannot be copied.
    for (auto& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
}

Result run(const Run& spec) {
    std::string program = spec.program.empty() ? zavBinary() : spec.program;
    SpawnVectors vectors(program, spec.args, spec.env);

    int inPipe[2], outPipe[2], errPipe[2];
    if (pipe(inPipe) || pipe(outPipe) || pipe(errPipe)) throw std::runtime_error("pipe failed");

    // The child changes directory through a tiny shell step so that posix_spawn
    // stays usable on hosts without posix_spawn_file_actions_addchdir.
    std::string cwd = spec.cwd.empty() ? std::filesystem::current_path().string() : spec.cwd;
    std::string oldCwd = std::filesystem::current_path().string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    // The child keeps the duplicates on 0 to 2 alone. If it still held inPipe[1], it would be a
    // writer of its own input and never see the end of it.
    for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
        posix_spawn_file_actions_addclose(&actions, fd);

    if (::chdir(cwd.c_str()) != 0) throw std::runtime_error("chdir failed: " + cwd);
    pid_t pid;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, vectors.argv.data(), vectors.envp.data());
    if (::chdir(oldCwd.c_str()) != 0) throw std::runtime_error("chdir back failed");
    posix_spawn_file_actions_destroy(&actions);
    ::close(inPipe[0]);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // posix_spawn returns its error number instead of setting errno. The check waits until the
    // directory is restored and the child's pipe ends are closed.
    if (rc != 0) throw std::runtime_error(std::string("spawn failed: ") + std::strerror(rc));

    Result result;
    size_t written = 0;
    int inFd = inPipe[1];
    if (spec.input.empty()) {
        ::close(inFd);
        inFd = -1;
    } else {
        ::fcntl(inFd, F_SETFL, O_NONBLOCK);
    }
    int outFd = outPipe[0], errFd = errPipe[0];
    char buffer[65536];
    // Input and both outputs are served together: writing all the input first could deadlock with
    // a child that is itself blocked on a full output pipe.
    while (outFd >= 0 || errFd >= 0) {
        struct pollfd fds[3];
        int n = 0;
        if (outFd >= 0) fds[n++] = {outFd, POLLIN, 0};
        if (errFd >= 0) fds[n++] = {errFd, POLLIN, 0};
        if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
        if (::poll(fds, n, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < n; ++i) {
            if (!fds[i].revents) continue;
            int fd = fds[i].fd;
            if (fd == inFd) {
                ssize_t w = ::write(inFd, spec.input.data() + written, spec.input.size() - written);
                if (w > 0) written += static_cast<size_t>(w);
                if (w < 0 || written == spec.input.size()) {
                    ::close(inFd);
                    inFd = -1;
                }
                continue;
            }
            ssize_t r = ::read(fd, buffer, sizeof buffer);
            if (r <= 0) {
                ::close(fd);
                if (fd == outFd) outFd = -1; else errFd = -1;
                continue;
            }
            (fd == outFd ? result.out : result.err).append(buffer, static_cast<size_t>(r));
        }
    }
    // The child may close both outputs before it has taken all its input.
    if (inFd >= 0) ::close(inFd);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Death by a signal is reported the way a shell does it: signal 9 gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace zavtest
