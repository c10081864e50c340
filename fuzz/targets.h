// The fuzz targets: each takes one input and runs it through one reader of
// outside data. fuzz/entry.cpp turns one of them into a libFuzzer program; the
// replay test of the normal build calls them all on the kept inputs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zavfuzz {

// The bytes as a configuration file read by /R.
int configReader(const uint8_t* data, size_t size);
// A first byte of options, then the bytes as the compiler's error file; the
// length modulo 3 picks the build of the line pass.
int errorFile(const uint8_t* data, size_t size);
// Length-prefixed fields: a template and the values of its variables.
int expansion(const uint8_t* data, size_t size);
// Program arguments separated by NUL bytes, optionally a drive mapping first.
int commandLine(const uint8_t* data, size_t size);
// Two bytes of zero filler length, then the bytes of an executable's tail.
int patchArea(const uint8_t* data, size_t size);

struct Target {
    const char* name;
    int (*run)(const uint8_t* data, size_t size);
};

inline constexpr Target targets[] = {
    {"config_reader", configReader}, {"error_file", errorFile}, {"expansion", expansion},
    {"command_line", commandLine},   {"patch_area", patchArea},
};

}  // namespace zavfuzz
