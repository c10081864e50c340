// What each host's platform file provides to the portable parameter code.
#pragma once

namespace platform::host {

// Word number index (1-based) of the command tail, split at runs of characters
// 0 to 32, with no quoting; false beyond the last word.
bool findWord(int index, const char*& start, int& length);

}  // namespace platform::host
