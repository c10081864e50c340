// Test support for the command runner: a command line put together from
// template text and $-variable values, with the record of where each value went,
// as the template expansion leaves them.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace zavtest {

// variable 0: template text; otherwise the value of that $-variable.
struct Piece {
    char variable;
    std::string text;
};

struct PiecedCommand {
    CommandText command;
    platform::InsertedValues inserted;
};

inline PiecedCommand pieceTogether(const std::vector<Piece>& pieces) {
    PiecedCommand result;
    result.command.clear();
    result.inserted.count = 0;
    for (const Piece& piece : pieces) {
        int start = result.command.size();
        result.command.append(piece.text.data(), static_cast<int>(piece.text.size()));
        if (piece.variable == 0) continue;
        platform::InsertedValue& item = result.inserted.items[result.inserted.count++];
        item.start = static_cast<unsigned char>(start);
        item.length = static_cast<unsigned char>(result.command.size() - start);
        item.variable = piece.variable;
    }
    return result;
}

}  // namespace zavtest
