// The program parameters, the same on every host: the words of the command
// tail, and parameter 0, the running program's own full name.
// Truly host-independent: the tail itself is the host file's.
#include "platform/host.h"
#include "platform/platform.h"

namespace platform {

namespace {

// The switch loop asks for the words in order, and the expansion of $1 to $9
// mostly so: each look-up goes on from where the one before it stopped, and
// the tail is read once, however many words it holds, instead of from its
// start each time.
host::WordPlace place;
int wordsPassed;        // the place stands after word number wordsPassed
const char* lastStart;  // and that word is here
int lastLength;

void walkFromTheStart() {
    place = host::WordPlace{};
    wordsPassed = 0;
}

bool wordAt(int index, const char*& start, int& length) {
    if (index < wordsPassed) walkFromTheStart();
    while (wordsPassed < index) {
        if (!host::nextWord(place, lastStart, lastLength)) return false;
        ++wordsPassed;
    }
    start = lastStart;
    length = lastLength;
    return true;
}

}  // namespace

int parameterCount() {
    host::WordPlace counting{};
    const char* start;
    int length;
    int count = 0;
    while (host::nextWord(counting, start, length)) ++count;
    return count;
}

void parameter(int index, Text<127>& out) {
    out.clear();
    if (index == 0) {
        FileName own;
        ownExecutableName(own);
        out.assign(own);
        return;
    }
    const char* start;
    int length;
    if (index > 0 && wordAt(index, start, length)) out.assign(start, length);
}

}  // namespace platform

namespace platform::host {

void forgetWords() { walkFromTheStart(); }

}  // namespace platform::host
