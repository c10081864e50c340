/*
 * Gives fuzz targets a private directory to work in, maps DOS drives onto it, silences standard
 * output and ends a run whose outcome is wrong. The directory is made by the first call of
 * scratchRoot, which the path and file helpers and startPlatform all go through, so none of them
 * needs a set-up call before it. Its name and the failure handler are shared by the whole process.
 */
#include "support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/platform.h"

namespace zavfuzz {

namespace {

FailureHandler failureHandler = nullptr;

// A plain array: the removal at exit must not outlive the text of the name.
char scratchName[4096];

// Takes the error_code form because an exception leaving an exit handler would end the process
// through std::terminate.
void removeScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(scratchName, ignored);
}

}  // namespace

const std::string& scratchRoot() {
    static const std::string root = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/zavfuzz-XXXXXX";
        // The name and its closing NUL must fit the array: 4095 characters do, 4096 fall back to
        // /tmp.
        if (pattern.size() >= sizeof scratchName) pattern = "/tmp/zavfuzz-XXXXXX";
        std::memcpy(scratchName, pattern.c_str(), pattern.size() + 1);
        // Replaces the X's in place, so scratchName holds the real name only from here on; the
        // removal is registered after that.
        if (!mkdtemp(scratchName)) {
            std::perror("zavfuzz: mkdtemp");
            std::abort();
        }
        mkdir((std::string(scratchName) + "/e").c_str(), 0700);
        std::atexit(removeScratch);
        return std::string(scratchName);
    }();
    return root;
}

std::string scratchPath(const std::string& relative) { return scratchRoot() + "/" + relative; }

void startPlatform(int argc, const char* const* argv, const std::string& extraMapping) {
    static std::vector<std::string> kept;
    static std::vector<char*> pointers;
    kept.assign(argv, argv + argc);
    pointers.clear();
    // Taken only once kept is complete, since growing it could move the strings. The next call
    // invalidates these pointers.
    for (std::string& a : kept) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    std::string mapping = "C=" + scratchRoot() + ";E=" + scratchPath("e");
    if (!extraMapping.empty()) mapping += ";" + extraMapping;
    setenv("ZAV_DRIVES", mapping.c_str(), 1);
    unsetenv("TMP");
    platform::initialize(argc, pointers.data());
}

void startPlatform() {
    const char* argv[] = {"zav"};
    startPlatform(1, argv);
}

void writeScratchFile(const std::string& relative, const uint8_t* data, size_t size) {
    std::ofstream out(scratchPath(relative), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void writeScratchFile(const std::string& relative, const std::string& bytes) {
    writeScratchFile(relative, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string readScratchFile(const std::string& relative) {
    std::ifstream in(scratchPath(relative), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool scratchFileExists(const std::string& relative) {
    struct stat info;
    // lstat does not follow links, so a symbolic link whose target is gone still counts as
    // existing.
    return lstat(scratchPath(relative).c_str(), &info) == 0;
}

void removeScratchFile(const std::string& relative) { unlink(scratchPath(relative).c_str()); }

QuietConsole::QuietConsole() : saved_(dup(1)) {
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        // The duplicate on descriptor 1 does not inherit O_CLOEXEC, so child processes are
        // silenced too.
        dup2(null, 1);
        close(null);
    }
}

QuietConsole::~QuietConsole() {
    if (saved_ < 0) return;
    dup2(saved_, 1);
    close(saved_);
}

void setFailureHandler(FailureHandler handler) { failureHandler = handler; }

void fail(const std::string& what) {
    // A handler that returns lets the caller carry on after the failed check; without one, this
    // function does not return.
    if (failureHandler) return failureHandler(what);
    std::fprintf(stderr, "zavfuzz: wrong outcome: %s\n", what.c_str());
    std::abort();
}

}  // namespace zavfuzz
