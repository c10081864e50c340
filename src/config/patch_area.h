// Finding the configuration block inside an executable by its marker.
#pragma once

#include "base/text.h"
#include "platform/platform.h"

// Searches the last 3748 bytes of the open file for the marker. On true the file
// position is left at the byte before the marker's first character, where the
// block's length byte goes (its offset also goes to *blockStart when given). A
// failed positioning or read ends the search with false and stays pending for
// the caller to test.
bool findPatchArea(platform::ByteFile& file, const Text<24>& marker, int32_t* blockStart = nullptr);

// Whether the end marker, with its length byte, stands right after a block
// that starts at blockStart: only then is the file a copy of this program and
// not some file that merely names the marker. The file position is left at
// blockStart again.
bool endMarkerFollows(platform::ByteFile& file, int32_t blockStart);
