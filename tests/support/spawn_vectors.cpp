/*
 * Builds the strings first and then the null-ended pointer arrays that exec and spawn calls
 * expect. The pointers lead into the object's own strings, so it must outlive the call that uses
 * them.
 */
#include "support/spawn_vectors.h"

namespace zavtest {

SpawnVectors::SpawnVectors(const std::string& program, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& env) {
    argStrings.push_back(program);
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    if (!env.count("PATH")) envStrings.push_back("PATH=/usr/bin:/bin");
    for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
    // Pointers are taken once the list is complete, as a growing vector could move its strings.
    for (auto& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
}

}  // namespace zavtest
