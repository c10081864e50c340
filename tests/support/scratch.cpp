#include "support/scratch.h"

#include <sys/stat.h>

#include <cstdlib>

#include "support/platform_start.h"

namespace zavtest {

namespace {

// Drive E must be a place of this user alone, whatever the umask.
struct ScratchTree : TempTree {
    ScratchTree() {
        makeDirectory("e");
        ::chmod(path("e").c_str(), 0700);
    }
};

}  // namespace

const TempTree& scratch() {
    static const ScratchTree tree;
    return tree;
}

void startPlatformOnScratch(const std::vector<std::string>& argv, const std::string& extraMapping) {
    std::string mapping = "C=" + scratch().root() + ";E=" + scratch().path("e");
    if (!extraMapping.empty()) mapping += ";" + extraMapping;
    setenv("ZAV_DRIVES", mapping.c_str(), 1);
    unsetenv("TMP");
    initializePlatform(argv);
}

}  // namespace zavtest
