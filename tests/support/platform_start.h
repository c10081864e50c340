// Test support: the platform layer started inside the test process on
// parameters of the test's choosing, kept alive as long as the platform
// holds them.
#pragma once

#include <string>
#include <vector>

namespace zavtest {

// Starts the platform afresh (platform::initialize) on exactly these
// parameters, the program's name first.
void initializePlatform(const std::vector<std::string>& argv);

}  // namespace zavtest
