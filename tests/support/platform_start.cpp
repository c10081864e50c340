/*
 * Copies the parameters into static storage before taking pointers to them, so what the platform
 * receives outlives the call, until the next start replaces it.
 */
#include "support/platform_start.h"

#include "platform/platform.h"

namespace zavtest {

void initializePlatform(const std::vector<std::string>& argv) {
    static std::vector<std::string> kept;
    static std::vector<char*> pointers;
    kept = argv;
    pointers.clear();
    for (std::string& a : kept) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    platform::initialize(static_cast<int>(kept.size()), pointers.data());
}

}  // namespace zavtest
