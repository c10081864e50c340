#include "config/stored_block.h"
bool loadStoredBlock() { return false; }
