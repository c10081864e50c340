#include "config/patch_area.h"
bool findPatchArea(platform::ByteFile&, const Text<24>&) { return false; }
