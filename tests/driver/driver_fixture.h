// Shared by the driver unit tests: the platform started on a command line of
// the test's choosing, with drive C mapped onto a temporary tree and the
// current directory at C:\WORK.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/config_block.h"
#include "core/run_state.h"
#include "platform/platform.h"
#include "support/temp_tree.h"

namespace drivertest {

inline std::string text(const auto& t) { return std::string(t.data(), t.size()); }

class DriveFixture : public ::testing::Test {
protected:
    void SetUp() override {
        savedCwd_ = std::filesystem::current_path().string();
        saveVariable("ZAV_DRIVES", savedDrives_, hadDrives_);
        saveVariable("TMP", savedTmp_, hadTmp_);
        saveVariable("PATH", savedPath_, hadPath_);
        drives_ = "C=" + tree.root();
        ::setenv("ZAV_DRIVES", drives_.c_str(), 1);
        ::unsetenv("TMP");
        tree.makeDirectory("WORK");
        ASSERT_EQ(::chdir(tree.path("WORK").c_str()), 0);
    }
    void TearDown() override {
        if (::chdir(savedCwd_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << savedCwd_;
        restoreVariable("ZAV_DRIVES", savedDrives_, hadDrives_);
        restoreVariable("TMP", savedTmp_, hadTmp_);
        restoreVariable("PATH", savedPath_, hadPath_);
    }

    // Extra drives, in ZAV_DRIVES form ("D=/host/dir"); takes effect at the next start().
    void addDrive(const std::string& entry) {
        drives_ += ";" + entry;
        ::setenv("ZAV_DRIVES", drives_.c_str(), 1);
    }

    // Starts the platform on these parameters and the program's state on its
    // built-in defaults, with pausing off so that no Error waits for a key.
    void start(const std::vector<std::string>& args) {
        args_ = {"zav"};
        args_.insert(args_.end(), args.begin(), args.end());
        argv_.clear();
        for (auto& a : args_) argv_.push_back(a.data());
        argv_.push_back(nullptr);
        platform::initialize(static_cast<int>(args_.size()), argv_.data());
        setBuiltinDefaults(config);
        config.pauseOnError = false;
        initRunState();
    }

    zavtest::TempTree tree;

private:
    static void saveVariable(const char* name, std::string& value, bool& had) {
        const char* v = std::getenv(name);
        had = v != nullptr;
        value = v ? v : "";
    }
    static void restoreVariable(const char* name, const std::string& value, bool had) {
        if (had) ::setenv(name, value.c_str(), 1);
        else ::unsetenv(name);
    }

    std::string savedCwd_, savedDrives_, savedTmp_, savedPath_, drives_;
    bool hadDrives_ = false, hadTmp_ = false, hadPath_ = false;
    std::vector<std::string> args_;
    std::vector<char*> argv_;
};

}  // namespace drivertest
