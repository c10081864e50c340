// Two bytes give a length of zero filler (up to 8191 bytes), then the bytes
// follow: the file searched for the configuration block's marker. The search
// must find exactly the first whole marker that begins in the file's last 3748
// bytes, and leave the file at the byte before it.
#include <unistd.h>

#include <cstring>
#include <string>

#include "config/patch_area.h"
#include "core/config_block.h"
#include "platform/platform.h"
#include "support/outcome_check.h"
#include "support/scratch.h"
#include "targets.h"

namespace zavfuzz {

using zavtest::check;
using zavtest::scratch;
using zavtest::startPlatformOnScratch;

namespace {

// Offset of the first marker that begins at or after `from`, or -1.
long firstMarker(const std::string& file, const Text<24>& marker, long from) {
    if (from < 0) return -1;
    size_t at = file.find(std::string(marker.data(), static_cast<size_t>(marker.size())), static_cast<size_t>(from));
    return at == std::string::npos ? -1 : static_cast<long>(at);
}

}  // namespace

int patchArea(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t filler = (data[0] | (data[1] << 8)) & 0x1FFF;
    std::string file(filler, '\0');
    file.append(reinterpret_cast<const char*>(data + 2), size - 2);

    startPlatformOnScratch();
    scratch().write("PATCH.EXE", file);
    setBuiltinDefaults(config);

    FileName name;
    name.assign("C:\\PATCH.EXE");
    platform::clearIoFailure();
    platform::ByteFile handle;
    platform::openForUpdate(handle, name);
    check(!platform::takeIoFailure(), "the scratch file opens");

    bool found = findPatchArea(handle, config.marker);
    check(!platform::takeIoFailure(), "no file operation of the search fails");
    long expected = firstMarker(file, config.marker, static_cast<long>(file.size()) - (configBlockSize + 256));
    if (expected == 0) expected = -1;   // no byte before it for the length byte
    check(found == (expected > 0), "the marker is found exactly when the tail holds one");
    if (found && expected > 0) {
        off_t position = lseek(static_cast<int>(handle.handle), 0, SEEK_CUR);
        check(position == expected - 1, "the file is left at the byte before the first marker");
    }
    platform::closeBytes(handle);
    platform::clearIoFailure();
    return 0;
}

}  // namespace zavfuzz
