// Finding a file the program needs: where the name points, else in the current
// directory, beside the running program, then along PATH.
#pragma once

#include "base/text.h"

template <int N>
bool findProgramFile(const Text<N>& name, FileName& foundName);

bool findProgramFile(const char* name, int length, FileName& foundName);

template <int N>
bool findProgramFile(const Text<N>& name, FileName& foundName) {
    return findProgramFile(name.data(), name.size(), foundName);
}
