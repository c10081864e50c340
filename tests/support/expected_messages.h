// Test support: the bytes of an Error and of the key prompt after it.
#pragma once

#include <string>

namespace zavtest {

// What waitForKey leaves on the console when standard input is not a terminal,
// or a key is already waiting.
inline const std::string keyPrompt = "\nPress any key to continue \r" + std::string(25, ' ') + "\r";

// An Error line with its bell, and the prompt when pausing is on.
inline std::string errorLines(const std::string& text, bool pause = true) {
    return "ZAV Error:  " + text + "\n\a" + (pause ? keyPrompt : "");
}

}  // namespace zavtest
