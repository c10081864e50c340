// The words in which a work file's place is refused, the same on every host.
// Truly host-independent: what each host refuses, and why, is its own
// work_files.cpp's.
#include "platform/host.h"
#include "platform/platform.h"

namespace platform::host {

void describeMissingDirectory(LongText& problem, const FileName& dosName) {
    // A host path typed as the user knows it may lie on no drive at all.
    if (explainUnreachableName(dosName.data(), dosName.size(), " cannot be written", problem)) return;
    problem.assign(dosName);
    problem.append(" cannot be written: its directory does not exist");
}

void describeRefusedPlace(LongText& problem, const char* what, const char* hostPath, const FileName& dosName,
                          const char* why) {
    problem.assign(what);
    problem.append(' ');
    if (hostPath) {
        problem.append('"');
        problem.append(hostPath);
        problem.append("\" of ");
    }
    problem.append(dosName);
    problem.append(why);
}

void describeRefusedAncestor(LongText& problem, const char* what, const char* hostPath, const FileName& dosName,
                             const char* why) {
    problem.assign(what);
    problem.append(" \"");
    problem.append(hostPath);
    problem.append("\" above ");
    problem.append(dosName);
    problem.append(why);
}

}  // namespace platform::host
