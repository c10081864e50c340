// Test support: the block that a /C run with /P- and the configuration file
// ".PAS tpc $F" writes; the rows after the first keep their bytes, as the
// reading leaves them.
#pragma once

#include <string>

#include "core/config_block.h"

namespace zavtest {

inline std::string patchedImageForOnePasRow() {
    ConfigBlock block;
    setBuiltinDefaults(block);
    block.pauseOnError = false;
    block.extensionCount = 1;
    ExtensionEntry& row = block.extensions[0];
    row.extension.assign("PAS");
    row.commandLine.assign("tpc $F");
    row.uniqueString.assign("");
    row.leadInString.assign("");
    return std::string(reinterpret_cast<const char*>(&block), sizeof block);
}

}  // namespace zavtest
