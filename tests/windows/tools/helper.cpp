// What the Wine cases need of a Windows program where a batch file cannot do
// it.
//   helper compile SOURCE ARG...   as a compiler: writes every argument, one a
//                                  line, into the file that ZAV_TEST_ARGS names,
//                                  and prints an error line for SOURCE
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int compile(int argc, char** argv) {
    const char* argsFile = std::getenv("ZAV_TEST_ARGS");
    if (argsFile && *argsFile) {
        FILE* file = std::fopen(argsFile, "wb");
        if (!file) return 3;
        for (int i = 2; i < argc; ++i) std::fprintf(file, "%s\r\n", argv[i]);
        std::fclose(file);
    }
    std::printf("%s:1:25: error: x undeclared\r\n", argv[2]);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "compile") == 0) return compile(argc, argv);
    std::fprintf(stderr, "usage: helper compile SOURCE ARG...\n");
    return 2;
}
