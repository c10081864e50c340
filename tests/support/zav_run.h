// Test support: a temporary directory tree and running the built program in it
// as a user would, with its drives mapped onto the tree.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace zavtest {

// A fresh directory under the system's temporary directory, removed afterwards.
class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }
    // Creates the file (and its directories) with exactly these bytes.
    void write(const std::string& relative, const std::string& bytes, bool executable = false) const;
    void makeDirectory(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    std::string read(const std::string& relative) const;

private:
    std::string root_;
};

struct Run {
    std::vector<std::string> args;
    // The environment is exactly this, plus PATH=/usr/bin:/bin when PATH is not given.
    std::map<std::string, std::string> env;
    std::string cwd;          // host directory to start in; empty: the test's own
    std::string input;        // bytes fed to standard input (a pipe)
    std::string program;      // empty: the built zav
};

struct Result {
    std::string out;
    std::string err;
    int exitCode = -1;
};

Result run(const Run& spec);

// Path of the built program.
std::string zavBinary();

// The argument and environment vectors of a spawned program, kept alive
// together: the environment is exactly `env`, plus PATH=/usr/bin:/bin when it
// names no PATH.
struct SpawnVectors {
    SpawnVectors(const std::string& program, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env);
    SpawnVectors(const SpawnVectors&) = delete;
    SpawnVectors& operator=(const SpawnVectors&) = delete;

    std::vector<std::string> argStrings;
    std::vector<std::string> envStrings;
    std::vector<char*> argv;
    std::vector<char*> envp;
};

// Reads a whole host file; empty when it cannot be read.
std::string readFile(const std::string& hostPath);
bool fileExists(const std::string& hostPath);

}  // namespace zavtest
