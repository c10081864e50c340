// Test support: the check of an outcome where no test framework runs (the
// fuzz targets), and a test that runs that code collects what failed.
#pragma once

#include <string>

namespace zavtest {

// A wrong outcome: by default the message goes to standard error and the
// process aborts, which libFuzzer records as a crash with its input.
using FailureHandler = void (*)(const std::string& what);
void setFailureHandler(FailureHandler handler);
void fail(const std::string& what);
inline void check(bool holds, const char* what) {
    if (!holds) fail(what);
}

}  // namespace zavtest
