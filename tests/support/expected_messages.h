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

}  // namespace zavtest
