// Files of bytes, the same on every host: reading and writing whole counts,
// and closing. Truly host-independent: opening, the size, the position and
// the raw reads and writes are the host files'.
#include "platform/host.h"
#include "platform/platform.h"

namespace platform {

namespace host {

int writeWhole(intptr_t handle, const char* bytes, int count) {
    int done = 0;
    while (done < count) {
        int n = writeSome(handle, bytes + done, count - done);
        if (n < 0) break;
        done += n;
    }
    return done;
}

}  // namespace host

int readBytes(ByteFile& file, void* bytes, int count) {
    if (ioFailurePending() || count <= 0) return 0;
    if (file.handle == host::noHandle) {
        host::noteIoFailure();
        return 0;
    }
    char* out = static_cast<char*>(bytes);
    int done = 0;
    while (done < count) {
        int n = host::readSome(file.handle, out + done, count - done);
        if (n < 0) {
            host::noteIoFailure();
            break;
        }
        if (n == 0) break;
        done += n;
    }
    return done;
}

int writeBytes(ByteFile& file, const void* bytes, int count) {
    if (ioFailurePending() || count <= 0) return 0;
    if (file.handle == host::noHandle) {
        host::noteIoFailure();
        return 0;
    }
    // A short write is a failure; what reached the file is still counted.
    int done = host::writeWhole(file.handle, static_cast<const char*>(bytes), count);
    if (done < count) host::noteIoFailure();
    return done;
}

void closeBytes(ByteFile& file) {
    if (file.handle == host::noHandle) return;
    if (!host::closeHandle(file.handle)) host::noteIoFailure();
    file.handle = host::noHandle;
}

}  // namespace platform
