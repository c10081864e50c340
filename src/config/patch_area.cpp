#include "config/patch_area.h"

#include <cstring>

#include "core/config_block.h"

namespace {

// The block, plus the slack in front of it that a linker or an older copy may
// leave: only this much of the file's tail is ever searched.
constexpr int32_t searchedTail = configBlockSize + 256;
constexpr int windowSize = 255;

int findChar(const char* window, int from, int count, char c) {
    for (int i = from; i < count; ++i)
        if (window[i] == c) return i;
    return -1;
}

}  // namespace

bool endMarkerFollows(platform::ByteFile& file, int32_t blockStart) {
    constexpr int length = static_cast<int>(sizeof patchAreaEndMarker) - 1;
    char expected[1 + length];
    expected[0] = static_cast<char>(length);
    std::memcpy(expected + 1, patchAreaEndMarker, length);
    char found[sizeof expected];
    platform::seekTo(file, blockStart + configBlockSize);
    int count = platform::readBytes(file, found, sizeof found);
    platform::seekTo(file, blockStart);
    return !platform::ioFailurePending() && count == static_cast<int>(sizeof found) &&
           std::memcmp(found, expected, sizeof found) == 0;
}

bool findPatchArea(platform::ByteFile& file, const Text<24>& marker, int32_t* blockStart) {
    const int markerLength = marker.size();
    if (markerLength == 0) return false;
    const int32_t size = platform::fileSize(file);
    if (platform::ioFailurePending()) return false;
    int32_t position = size - searchedTail;
    if (position < 0) return false;
    platform::seekTo(file, position);
    if (platform::ioFailurePending()) return false;

    char window[windowSize];
    for (;;) {
        const int32_t windowStart = position;
        const int count = platform::readBytes(file, window, windowSize);
        if (platform::ioFailurePending() || count < 0) return false;

        bool found = false;
        int candidate = findChar(window, 0, count, marker[0]);
        if (candidate < 0) position += count;
        while (candidate >= 0) {
            if (count - candidate < markerLength) {
                // Cut off by the window's end: the next window starts with it,
                // unless the file ends before a whole marker would.
                position += candidate;
                if (size - position < markerLength) return false;
                break;
            }
            if (std::memcmp(window + candidate, marker.data(), static_cast<size_t>(markerLength)) == 0) {
                position += candidate;
                found = true;
                break;
            }
            candidate = findChar(window, candidate + 1, count, marker[0]);
            // The last byte may begin a marker that this window cannot show whole.
            if (candidate < 0) position += count - 1;
        }

        if (found) {
            // A marker at the file's first byte leaves no room for the length byte.
            if (position == 0) return false;
            platform::seekTo(file, position - 1);
            if (blockStart) *blockStart = position - 1;
            return !platform::ioFailurePending();
        }
        if (position >= size) return false;
        // A read that comes back short before the end would otherwise repeat forever.
        if (position <= windowStart) return false;
        platform::seekTo(file, position);
        if (platform::ioFailurePending()) return false;
    }
}
