// Test support: the argument and environment vectors of a program the tests
// start, kept alive together.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace zavtest {

// The environment is exactly `env`, plus PATH=/usr/bin:/bin when it names no PATH.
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

}  // namespace zavtest
