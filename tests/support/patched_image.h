// Test support: the block that a /C run with /P- and the configuration file
// ".PAS tpc $F" writes, the rows after the first keeping their bytes as the
// reading leaves them; and synthetic files that /C takes for a copy of the
// program.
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

// The end marker as it follows the block, its length byte first.
inline std::string endMarker() {
    return std::string(1, static_cast<char>(sizeof patchAreaEndMarker - 1)) + patchAreaEndMarker;
}

// `size` dots with the marker at markerAt and the end marker right after the
// block, which begins on the byte before the marker.
inline std::string programLike(size_t size, size_t markerAt) {
    std::string file(size, '.');
    file.replace(markerAt, sizeof patchAreaMarker - 1, patchAreaMarker);
    file.replace(markerAt - 1 + configBlockSize, endMarker().size(), endMarker());
    return file;
}

}  // namespace zavtest
