// What the Wine cases need of a Windows program where a batch file cannot do
// it.
//   helper compile SOURCE ARG...   as a compiler: writes every argument, one a
//                                  line, into the file that ZAV_TEST_ARGS names,
//                                  and prints an error line for SOURCE
//   helper sleep MS                waits MS milliseconds
//   helper hold-event NAME MS      creates the named event (or mutex, which it
//   helper hold-mutex NAME MS      then owns), prints "held", waits MS milliseconds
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

int hold(bool mutex, const char* name, int milliseconds) {
    HANDLE object = mutex ? CreateMutexA(nullptr, TRUE, name) : CreateEventA(nullptr, TRUE, FALSE, name);
    if (!object) return 3;
    std::printf("held\r\n");
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(milliseconds));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "compile") == 0) return compile(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "sleep") == 0) {
        Sleep(static_cast<DWORD>(std::atoi(argv[2])));
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "hold-event") == 0) return hold(false, argv[2], std::atoi(argv[3]));
    if (argc == 4 && std::strcmp(argv[1], "hold-mutex") == 0) return hold(true, argv[2], std::atoi(argv[3]));
    std::fprintf(stderr, "usage: helper compile SOURCE ARG... | sleep MS | hold-event NAME MS | hold-mutex NAME MS\n");
    return 2;
}
