/*
 * Starts and restarts the platform layer inside the test process, which works because
 * initializePlatform can be called again and again. The platform takes its drives from environment
 * variables, so the helpers change the variables and the current directory first and start the
 * platform afterwards. SetUp keeps the old values and TearDown puts them back, ending with one
 * more start. The remaining helpers turn the program's fixed-size texts into strings that a test
 * can compare.
 */
#include "support/in_process.h"

#include <unistd.h>

#include <filesystem>

#include "core/config_block.h"
#include "core/run_state.h"
#include "platform/platform.h"
#include "platform/posix/posix.h"
#include "support/platform_start.h"

namespace zavtest {

namespace {

// Every variable the platform or the program's start reads from the host.
const char* const platformVariables[] = {"ZAV_DRIVES", "TMP", "PATH", "XDG_RUNTIME_DIR", "COMSPEC"};

}  // namespace

// The directory and the variables are saved before the options are looked at, so TearDown can
// restore them for either kind of fixture.
void InProcessTest::SetUp() {
    savedCwd_ = std::filesystem::current_path().string();
    for (const char* name : platformVariables) env.save(name);
    if (!options_.driveCAtWork) return;
    env.set("ZAV_DRIVES", "C=" + tree.root());
    env.set("TMP", std::nullopt);
    tree.makeDirectory("WORK");
    ASSERT_EQ(::chdir(tree.path("WORK").c_str()), 0);
}

// The order counts: the process leaves the tree, the variables get their old values, and only then
// is the platform started, so that it reads the restored ones. The guard's own destructor would
// restore them too late for that.
void InProcessTest::TearDown() {
    if (::chdir(savedCwd_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << savedCwd_;
    env.restore();
    // The platform must not keep drives on a tree that is about to go.
    initializePlatform({"zav"});
}

void InProcessTest::mapDrives(const std::string& mapping, const std::string& cwdInTree,
                              std::vector<std::string> argv) {
    // The mapping and the directory must both be in place before the start at the end.
    env.set("ZAV_DRIVES", mapping);
    std::string dir = cwdInTree.empty() ? tree.root() : tree.path(cwdInTree);
    if (::chdir(dir.c_str()) != 0) ADD_FAILURE() << "cannot enter " << dir;
    startPlatform(std::move(argv));
}

void InProcessTest::addDrive(const std::string& entry) {
    const char* drives = std::getenv("ZAV_DRIVES");
    // Entries are joined by semicolons: C=/t with D=/u added becomes C=/t;D=/u. The platform is
    // not restarted here.
    env.set("ZAV_DRIVES", std::string(drives ? drives : "") + ";" + entry);
}

void InProcessTest::startPlatform(std::vector<std::string> argv) { initializePlatform(argv); }

void InProcessTest::startProgram(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"zav"};
    argv.insert(argv.end(), args.begin(), args.end());
    startPlatform(std::move(argv));
    setBuiltinDefaults(config);
    // Set after the built-in defaults, so that they cannot switch pausing on again, and before the
    // run state is initialized.
    config.pauseOnError = false;
    initRunState();
}

void InProcessTest::collectWarnings() {
    // Each call takes one notice until none is left. The texts are added to those collected
    // earlier in the test.
    platform::StartupNotice notice;
    while (platform::takeStartupNotice(notice)) warnings_.emplace_back(notice.text.data(), notice.text.size());
}

std::string InProcessTest::expand(const std::string& name) {
    FileName out;
    platform::expandFullPath(name.data(), static_cast<int>(name.size()), out);
    return std::string(out.data(), out.size());
}

std::string InProcessTest::host(const std::string& dosName) {
    char buffer[platform::posix::hostPathCapacity];
    // A name without a host path gives a text that no absolute path can equal, so a comparison
    // fails visibly.
    if (!platform::posix::hostPathOf(dosName.data(), static_cast<int>(dosName.size()), buffer, sizeof buffer))
        return "<none>";
    return buffer;
}

FileName InProcessTest::fileName(const std::string& name) {
    FileName f;
    f.assign(name.data(), static_cast<int>(name.size()));
    return f;
}

std::string InProcessTest::environment(const char* name) {
    LongText value;
    platform::readEnvironment(name, value);
    return std::string(value.data(), value.size());
}

}  // namespace zavtest
