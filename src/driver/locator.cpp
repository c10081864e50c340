/*
 * Finds nothing: every search empties foundName and returns false.
 */
#include "driver/locator.h"
bool findProgramFile(const char*, int, FileName& foundName) { foundName.clear(); return false; }
