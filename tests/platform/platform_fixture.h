// Shared by the platform tests: a temporary tree mapped as drives through
// ZAV_DRIVES, the test process standing in a directory of it.
#pragma once

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix_host.h"
#include "support/temp_tree.h"

namespace zavtest {

// A static inside an inline function is one object for the whole test binary, so it outlives each
// test; SetUp empties it.
inline std::vector<std::string>& collectedWarnings() {
    static std::vector<std::string> warnings;
    return warnings;
}

// Takes the platform's start-up Warnings into collectedWarnings().
inline void collectWarnings() {
    LongText text;
    while (platform::takeWarning(text)) collectedWarnings().emplace_back(text.data(), text.size());
}

// SetUp records the directory and four variables, a test then calls mapDrives or start, and
// TearDown puts them back. A test that changes another variable has to restore it itself.
class PlatformTest : public ::testing::Test {
protected:
    TempTree tree;

    void SetUp() override {
        char cwd[PATH_MAX];
        oldCwd_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
        saveVariable("ZAV_DRIVES");
        saveVariable("XDG_RUNTIME_DIR");
        saveVariable("PATH");
        saveVariable("TMP");
        collectedWarnings().clear();
    }

    // Runs before the tree member is destroyed, so the process has left the directory by then.
    void TearDown() override {
        if (chdir(oldCwd_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << oldCwd_;
        for (auto& [name, value, wasSet] : saved_) {
            if (wasSet)
                setenv(name.c_str(), value.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        // Comes after the variables are restored, so the platform starts again without the test's
        // drive mapping and arguments.
        start({"zav"});
    }

    // Maps the drives, stands in the given directory of the tree and starts the
    // platform layer afresh with these arguments.
    void mapDrives(const std::string& mapping, const std::string& cwdInTree = "",
                   std::vector<std::string> args = {"zav"}) {
        // The mapping and the current directory are set before start(), so that
        // platform::initialize runs with both in place.
        setenv("ZAV_DRIVES", mapping.c_str(), 1);
        std::string dir = cwdInTree.empty() ? tree.root() : tree.path(cwdInTree);
        if (chdir(dir.c_str()) != 0) ADD_FAILURE() << "cannot enter " << dir;
        start(std::move(args));
    }

    // The arguments include the program name. They move into args_ before any pointer is taken,
    // since argv_ points into those strings; {"zav"} gives a count of 1 and an argv_ of two
    // entries, the last null.
    void start(std::vector<std::string> args) {
        args_ = std::move(args);
        argv_.clear();
        for (auto& a : args_) argv_.push_back(a.data());
        argv_.push_back(nullptr);
        platform::initialize(static_cast<int>(args_.size()), argv_.data());
    }

    std::string root() const { return canonical(tree.root()); }

    static std::string expand(const std::string& name) {
        FileName out;
        platform::expandFullPath(name.data(), static_cast<int>(name.size()), out);
        return std::string(out.data(), out.size());
    }

    // The host path of a DOS name, or "<none>".
    static std::string host(const std::string& dosName) {
        char buffer[platform::posix::hostPathCapacity];
        if (!platform::posix::hostPathOf(dosName.data(), static_cast<int>(dosName.size()), buffer, sizeof buffer))
            return "<none>";
        return buffer;
    }

    static FileName fileName(const std::string& name) {
        FileName f;
        f.assign(name.data(), static_cast<int>(name.size()));
        return f;
    }

    static std::string environment(const char* name) {
        LongText value;
        platform::readEnvironment(name, value);
        return std::string(value.data(), value.size());
    }

private:
    // wasSet tells an unset variable from an empty one: with TMP unset, value is "" and wasSet
    // false, so TearDown removes TMP instead of setting it to "".
    struct Saved {
        std::string name;
        std::string value;
        bool wasSet;
    };
    void saveVariable(const char* name) {
        const char* v = getenv(name);
        saved_.push_back({name, v ? v : "", v != nullptr});
    }
    std::string oldCwd_;
    std::vector<Saved> saved_;
    std::vector<std::string> args_;
    // Points into args_, so both have to be rebuilt together, as start() does.
    std::vector<char*> argv_;
};

}  // namespace zavtest
