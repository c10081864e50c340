// What each host's platform file provides to the portable parameter code.
#pragma once

namespace platform::host {

// Word number index (1-based) of the command tail, split at runs of characters
// 0 to 32, with no quoting; false beyond the last word.
bool findWord(int index, const char*& start, int& length);

}  // namespace platform::host

namespace platform::words {

// Characters 0 to 32 separate the words of a command tail.
inline bool separates(char c) { return static_cast<unsigned char>(c) <= 32; }

// Goes through the words of a NUL-terminated text, counting them on from
// `seen`; true, with the word's place, when word number index is among them.
inline bool findIn(const char* p, int index, int& seen, const char*& start, int& length) {
    while (*p) {
        while (*p && separates(*p)) ++p;
        if (!*p) break;
        const char* wordStart = p;
        while (*p && !separates(*p)) ++p;
        if (++seen == index) {
            start = wordStart;
            length = static_cast<int>(p - wordStart);
            return true;
        }
    }
    return false;
}

}  // namespace platform::words
