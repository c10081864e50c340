// The configuration block stored in the tail of the program's own executable.
#pragma once

#include "core/config_block.h"

// Loads the stored block into `config`; a file without one (a stripped copy)
// leaves the compiled-in defaults. Returns whether a stored block was found.
bool loadStoredBlock();
