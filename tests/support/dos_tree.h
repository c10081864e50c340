// Test support: a temporary tree as drive C, the built program (or a copy of
// it in the tree) run with the current directory at C:\.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/run.h"
#include "support/temp_tree.h"

namespace zavtest {

class DosTree : public TempTree {
public:
    // Runs the built program, or a program file of the tree, in the tree's root.
    Result zav(const std::vector<std::string>& args, const std::string& programInTree = "",
               const std::map<std::string, std::string>& env = {}) const {
        Run spec;
        spec.args = args;
        spec.env = env;
        spec.drives = {{'C', root()}};
        spec.cwd = root();
        if (!programInTree.empty()) spec.program = path(programInTree);
        return run(spec);
    }

    // A copy of the built program, with its stored block, under this name.
    void copyProgram(const std::string& relative) const { write(relative, readFile(zavBinary()), true); }
};

}  // namespace zavtest
