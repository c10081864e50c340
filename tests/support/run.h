// Test support: running the built program as a user would, in a directory of
// the test's choosing, with its drives mapped onto host directories, and with
// the options some tests need: a kind of standard input, a deadline, and the
// fault library loaded to make chosen file operations fail, or the counter of
// the names the system looks up for the program.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zavtest {

// What the program finds as its standard input.
enum class Input {
    EndedPipe,    // a pipe already at its end
    Closed,       // no descriptor 0 at all
    DevNull,      // /dev/null
    SilentPipe,   // a pipe whose writer stays open and never writes
};

struct Run {
    std::vector<std::string> args;
    // The environment is exactly this, plus PATH=/usr/bin:/bin when PATH is not
    // given, and the variables the options below set.
    std::map<std::string, std::string> env;
    // ZAV_DRIVES, in this order: {{'C', tree.root()}, {'E', tree.path("e")}}
    // maps C and E. None: ZAV_DRIVES is not set (unless env sets it).
    std::vector<std::pair<char, std::string>> drives;
    std::string cwd;          // host directory to start in; empty: the test's own
    std::string program;      // empty: the built zav
    Input input = Input::EndedPipe;
    // Standard output is a pipe whose reader is gone before the program starts,
    // as for `zav ... | head -c0`: every write to it fails. Result.out stays empty.
    bool outputClosed = false;
    int deadlineSeconds = 0;  // killed when this many seconds have passed; 0: never
    // Rules for the fault library of tests/faults (see fault_shim.cpp), which is
    // loaded into the program when there are any; each failure it injects is
    // logged to faultLog.
    std::string faults;
    std::string faultLog;
    // A file that receives the byte count of each write to standard output,
    // one a line (through the same library, loaded for it).
    std::string consoleLog;
    // A file that receives "CALLS STEPS" when the program ends: the calls that
    // named a path, and the names in those paths (support/path_steps_shim.cpp).
    std::string pathSteps;
};

struct Result {
    std::string out;
    std::string err;
    int exitCode = -1;
    bool timedOut = false;    // killed at the deadline
    long peakKilobytes = 0;   // the program's largest resident size
};

// Safe to call from several threads at once.
Result run(const Run& spec);

// Path of the built program.
std::string zavBinary();

}  // namespace zavtest
