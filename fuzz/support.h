// What the fuzz targets share: a scratch directory mapped as drives C and E, a
// silenced console, and the check that ends a run whose outcome is wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zavfuzz {

// A private directory for this process, with "e" inside it; removed at exit.
const std::string& scratchRoot();
std::string scratchPath(const std::string& relative);

// Maps drive C onto the scratch directory and E onto its "e", then the drives
// of the extra mapping, if any; unsets TMP and starts the platform layer afresh
// with these arguments (kept alive here).
void startPlatform(int argc, const char* const* argv, const std::string& extraMapping = "");
void startPlatform();

void writeScratchFile(const std::string& relative, const uint8_t* data, size_t size);
void writeScratchFile(const std::string& relative, const std::string& bytes);
std::string readScratchFile(const std::string& relative);
bool scratchFileExists(const std::string& relative);
void removeScratchFile(const std::string& relative);

// Standard output goes to /dev/null while one of these lives.
class QuietConsole {
public:
    QuietConsole();
    ~QuietConsole();
    QuietConsole(const QuietConsole&) = delete;
    QuietConsole& operator=(const QuietConsole&) = delete;

private:
    int saved_;
};

// A wrong outcome: by default the message goes to standard error and the
// process aborts, which libFuzzer records as a crash with its input.
using FailureHandler = void (*)(const std::string& what);
void setFailureHandler(FailureHandler handler);
void fail(const std::string& what);
inline void check(bool holds, const char* what) {
    if (!holds) fail(what);
}

}  // namespace zavfuzz
