// Test support: a scratch tree for the whole life of the process, for code
// that runs without a test fixture around it (the fuzz targets), with drives
// C and E on it and the platform started over them.
#pragma once

#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace zavtest {

// The tree, with a directory "e" in it; removed when the process ends.
const TempTree& scratch();

// Maps drive C onto the scratch tree and E onto its "e", then the drives of
// the extra mapping, if any; unsets TMP and starts the platform afresh on
// these parameters, the program's name first.
void startPlatformOnScratch(const std::vector<std::string>& argv = {"zav"}, const std::string& extraMapping = "");

}  // namespace zavtest
