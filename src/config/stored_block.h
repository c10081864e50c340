// The configuration block stored in the tail of the program's own executable.
#pragma once

#include "core/config_block.h"

// Loads the stored block into `config`; returns whether a stored block was
// found. Without one (a stripped copy) `config` is left as it was, for the
// compiled-in defaults. On MS-DOS the block came into `config` with the
// program's image, and is only checked.
bool loadStoredBlock();
