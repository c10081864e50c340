/*
 * Keeps one process-wide handler for wrong outcomes. When it is set, fail returns after calling
 * it, so later checks still run.
 */
#include "support/outcome_check.h"

#include <cstdio>
#include <cstdlib>

namespace zavtest {

namespace {

FailureHandler failureHandler = nullptr;

}  // namespace

void setFailureHandler(FailureHandler handler) { failureHandler = handler; }

void fail(const std::string& what) {
    if (failureHandler) return failureHandler(what);
    std::fprintf(stderr, "zavfuzz: wrong outcome: %s\n", what.c_str());
    std::abort();
}

}  // namespace zavtest
