// Test support: the built program on the slave side of a fresh
// pseudo-terminal, as its controlling terminal and its standard input, output
// and error, in the terminal's foreground as a program started at a shell
// prompt is; what it writes is collected, and keys can be typed.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <map>
#include <string>
#include <vector>

namespace zavtest {

class PtyProgram {
public:
    // The environment is exactly `env` (plus PATH=/usr/bin:/bin when it names
    // no PATH), the program starts in `cwd`; standard output, given a
    // descriptor, goes there instead. The test keeps the slave open too, to
    // read the terminal's mode after the program has ended.
    PtyProgram(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
               const std::string& cwd, int output = -1);
    ~PtyProgram();
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    bool started() const { return pid_ > 0; }
    // Collects output until it holds the text or the time is up.
    bool readUntil(const std::string& text, int ms);
    void drain(int ms);
    // The exit status once the program has ended, or -1 while it still runs
    // after the given time.
    int waitForEnd(int ms);
    void type(const std::string& keys);
    tcflag_t localModes() const;

    pid_t pid() const { return pid_; }
    const std::string& output() const { return output_; }

private:
    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false;
    std::string output_;
};

}  // namespace zavtest
