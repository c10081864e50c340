// Test support: the fixture of the tests that start the platform layer, and
// the program's state over it, inside the test process. Each test has a
// temporary tree to map as drives; the variables the platform reads and the
// current directory are put back after it, and the platform is started afresh
// on them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "support/environment_guard.h"
#include "support/temp_tree.h"

namespace zavtest {

class InProcessTest : public ::testing::Test {
protected:
    struct Options {
        // Before each test: drive C on the tree, the current directory its
        // WORK directory (C:\WORK), and TMP unset. Without it nothing is
        // mapped until the test maps its drives.
        bool driveCAtWork = false;
    };

    InProcessTest() = default;
    explicit InProcessTest(Options options) : options_(options) {}

    void SetUp() override;
    void TearDown() override;

    // Maps the drives (in ZAV_DRIVES form), stands in the given directory of
    // the tree (its root when empty) and starts the platform on these parameters.
    void mapDrives(const std::string& mapping, const std::string& cwdInTree = "",
                   std::vector<std::string> argv = {"zav"});
    // One more drive ("D=/host/dir"), taken at the next start.
    void addDrive(const std::string& entry);
    // Starts the platform on exactly these parameters, the program's name first.
    void startPlatform(std::vector<std::string> argv);
    // Starts the platform on "zav" and these parameters, and the program's
    // state on its built-in defaults, with pausing off so that no Error waits
    // for a key.
    void startProgram(const std::vector<std::string>& args);

    // The platform's start-up Warnings, taken into collectedWarnings().
    void collectWarnings();
    std::vector<std::string>& collectedWarnings() { return warnings_; }

    // The tree's root as the platform sees it, every link resolved.
    std::string root() const { return canonical(tree.root()); }
    static std::string expand(const std::string& name);
    // The host path of a DOS name, or "<none>".
    static std::string host(const std::string& dosName);
    static FileName fileName(const std::string& name);
    static std::string environment(const char* name);

    TempTree tree;
    EnvironmentGuard env;

private:
    Options options_;
    std::string savedCwd_;
    std::vector<std::string> warnings_;
};

}  // namespace zavtest
