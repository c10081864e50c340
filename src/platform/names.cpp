// Names of files, the same on every host: a DOS name as the NUL-terminated
// string that the hosts taking DOS names as they are hand to their calls, and
// whether two names reach one file.
// Truly host-independent: full-path expansion and the host's own identity of
// files are the host files'.
#include <cstring>

#include "platform/host.h"
#include "platform/platform.h"

namespace platform {

bool namesSameFile(const FileName& a, const FileName& b) {
    FileName fullA;
    FileName fullB;
    expandFullPath(a.data(), a.size(), fullA);
    expandFullPath(b.data(), b.size(), fullB);
    return fullA.equals(fullB) || host::sameHostFile(a, b);
}

}  // namespace platform

namespace platform::host {

bool terminatedName(const FileName& name, char (&out)[nameCapacity]) {
    if (std::memchr(name.data(), '\0', static_cast<size_t>(name.size()))) return false;
    std::memcpy(out, name.data(), static_cast<size_t>(name.size()));
    out[name.size()] = '\0';
    return true;
}

}  // namespace platform::host
