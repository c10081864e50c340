#include "config/stored_block.h"

#include <cstring>

#include "config/patch_area.h"
#include "platform/platform.h"

namespace {

bool holdsMarker(const unsigned char* image, const Text<24>& marker) {
    return image[0] == marker.size() &&
           std::memcmp(image + 1, marker.data(), static_cast<size_t>(marker.size())) == 0;
}

bool readStoredImage(platform::ByteFile& file, const Text<24>& marker, unsigned char* image) {
    int32_t blockStart = 0;
    if (!findPatchArea(file, marker, &blockStart) || !endMarkerFollows(file, blockStart)) return false;
    int count = platform::readBytes(file, image, configBlockSize);
    if (platform::ioFailurePending() || count != configBlockSize) return false;
    // The search does not look at the byte before the marker; a block the
    // program itself wrote always has its length byte there.
    return holdsMarker(image, marker);
}

}  // namespace

bool loadStoredBlock() {
    Text<24> marker;
    marker.assign(patchAreaMarker);
    // Where the loader brings the block in with the image, `config` is it.
    if constexpr (platform::storedBlockLoadedWithImage)
        return holdsMarker(reinterpret_cast<const unsigned char*>(&config), marker);

    // Start-up is quiet: a missing or unreadable block only means that the
    // compiled-in defaults stay, and no failure may reach later file operations.
    static unsigned char image[configBlockSize];
    platform::ByteFile file;
    platform::openOwnExecutable(file);
    bool loaded = false;
    if (!platform::ioFailurePending()) {
        loaded = readStoredImage(file, marker, image);
        platform::closeBytes(file);
    }
    platform::clearIoFailure();
    if (loaded) std::memcpy(&config, image, sizeof config);
    return loaded;
}
