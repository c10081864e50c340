// Appends the built-in configuration block and the end marker to a linked
// program file, where the program finds it at start-up and /C rewrites it.
#include <cstdio>
#include <cstring>

#include "core/config_block.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zav-block PROGRAM-FILE\n");
        return 2;
    }
    ConfigBlock block;
    setBuiltinDefaults(block);
    Text<15> endMarker;
    endMarker.assign(patchAreaEndMarker);

    std::FILE* out = std::fopen(argv[1], "ab");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    bool ok = std::fwrite(&block, sizeof block, 1, out) == 1 &&
              std::fwrite(&endMarker, sizeof endMarker, 1, out) == 1;
    if (std::fclose(out) != 0) ok = false;
    if (!ok) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
