// Test support: the bytes of an Error and of the key prompt after it.
#pragma once

#include <string>

namespace zavtest {

// What waitForKey leaves in output that is not a terminal, where no key is
// waited for: the empty line under the message, and no prompt.
inline const std::string keyPrompt = "\n";

// An Error line as it goes into a file or a pipe (no bell: that is for the
// terminal), and the empty line of the pause when pausing is on.
inline std::string errorLines(const std::string& text, bool pause = true) {
    return "ZAV Error:  " + text + "\n" + (pause ? keyPrompt : "");
}

// The line of a run that waits for the lock file of the work file's directory,
// held by the run of that process id (none: unknown).
inline std::string waitingForLock(const std::string& lockFile, const std::string& workFile,
                                  const std::string& process) {
    return "ZAV:  Waiting for the lock \"" + lockFile + "\" of " + workFile + ": an earlier run" +
           (process.empty() ? "" : " (process " + process + ")") +
           ", or a compiler it left running, holds it; Ctrl-C ends the wait and changes nothing\n";
}

}  // namespace zavtest
