// Windows only: running a command line through the interpreter that COMSPEC
// names, as `INTERPRETER /CCOMMAND`, with CreateProcess. The names in the
// command are the system's own and go in as they are.
#include "platform/platform.h"
#include "platform/win32/win32.h"

#include <windows.h>

#include <cstring>

namespace platform {
namespace {

// The interpreter's name in quotes, a blank, "/C" and the command.
char commandLine[1 + 255 + 2 + 2 + 127 + 1];

StartResult resultOf(DWORD error) {
    switch (error) {
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_COMMITMENT_LIMIT:
    case ERROR_NO_SYSTEM_RESOURCES:
        return StartResult::OutOfMemory;
    default:
        return StartResult::Failed;
    }
}

// The child writes where we write and reads where we read, so our standard
// handles must be ones it can inherit.
void shareStandardHandle(DWORD which, HANDLE& handle) {
    handle = GetStdHandle(which);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
}

}  // namespace

ChildEnd runInterpreter(const CommandText& command, const InsertedValues*) {
    ChildEnd end{StartResult::Failed, '\0', false, 0, 0};
    LongText interpreter;
    readEnvironment("COMSPEC", interpreter);
    if (interpreter.empty()) return end;
    char application[256];
    std::memcpy(application, interpreter.data(), static_cast<size_t>(interpreter.size()));
    application[interpreter.size()] = '\0';

    // The interpreter's name stands first, quoted as a program name is, so that
    // it finds its "/C" where it looks for it.
    int n = 0;
    commandLine[n++] = '"';
    std::memcpy(commandLine + n, application, static_cast<size_t>(interpreter.size()));
    n += interpreter.size();
    std::memcpy(commandLine + n, "\" /C", 4);
    n += 4;
    std::memcpy(commandLine + n, command.data(), static_cast<size_t>(command.size()));
    n += command.size();
    commandLine[n] = '\0';

    STARTUPINFOA startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    shareStandardHandle(STD_INPUT_HANDLE, startup.hStdInput);
    shareStandardHandle(STD_OUTPUT_HANDLE, startup.hStdOutput);
    shareStandardHandle(STD_ERROR_HANDLE, startup.hStdError);

    PROCESS_INFORMATION child;
    win32::holdInterrupts(true);
    BOOL started = CreateProcessA(application, commandLine, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                  &child);
    DWORD error = started ? 0 : GetLastError();
    if (started) {
        WaitForSingleObject(child.hProcess, INFINITE);
        DWORD code = 0;
        if (GetExitCodeProcess(child.hProcess, &code)) {
            end.statusKnown = true;
            end.status = static_cast<int>(code);
        }
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
    }
    win32::holdInterrupts(false);
    end.start = started ? StartResult::Ended : resultOf(error);
    return end;
}

}  // namespace platform
