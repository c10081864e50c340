// Test support for the fault tests: running the built program with the fault
// library of tests/faults loaded, and reading back which faults struck.
#pragma once

#include <map>
#include <string>

#include "support/zav_run.h"

namespace zavtest {

// Adds what loads the fault library with these rules (see tests/faults/fault_shim.cpp)
// and logs each injected failure to logPath. No rules: nothing is added.
inline void addFaults(Run& spec, const std::string& rules, const std::string& logPath) {
    if (rules.empty()) return;
    spec.env["LD_PRELOAD"] = ZAV_FAULT_SHIM;
    spec.env["ZAV_FAULT"] = rules;
    spec.env["ZAV_FAULT_LOG"] = logPath;
    // A sanitized program wants its runtime first among the loaded libraries.
    spec.env["ASAN_OPTIONS"] = "verify_asan_link_order=0";
}

}  // namespace zavtest
