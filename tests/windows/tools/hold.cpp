// A program that holds a file open, as another program may while a run
// starts: a compiler that outlived a killed run, or one that shows the file.
//
//   hold FILE SHARING READY RELEASE [LINE]
//
// Opens FILE for writing (created when it is not there) with the sharing of
// CreateFile that SHARING gives (a sum of 1 reading, 2 writing, 4 deleting),
// makes the file READY, waits until the file RELEASE is there (a minute at
// most), then writes LINE and a line end at FILE's end, if given, and closes
// it.
#include <windows.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    HANDLE held = CreateFileA(argv[1], GENERIC_WRITE, static_cast<DWORD>(std::atoi(argv[2])), nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) return 1;
    HANDLE ready = CreateFileA(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);
    for (int i = 0; i < 1200 && GetFileAttributesA(argv[4]) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
    if (argc > 5) {
        SetFilePointer(held, 0, nullptr, FILE_END);
        DWORD written = 0;
        WriteFile(held, argv[5], static_cast<DWORD>(std::strlen(argv[5])), &written, nullptr);
        WriteFile(held, "\r\n", 2, &written, nullptr);
    }
    CloseHandle(held);
    return 0;
}
