// /C: writing the in-memory configuration block into a copy of the executable.
#pragma once

#include "base/text.h"

// Finds the executable named by exeFileName, searches it for the block's marker
// and writes the whole block over the stored one; every outcome is reported.
void writeDefaultsToExecutable();
