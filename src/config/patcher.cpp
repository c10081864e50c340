#include "config/patcher.h"
void writeDefaultsToExecutable() {}
