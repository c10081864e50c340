// Windows only: running a command line through the interpreter that COMSPEC
// names, with CreateProcess. The names in the command are the system's own;
// every value in it is quoted as data for cmd.exe (win32/cmd_quote).
#include "platform/platform.h"
#include "platform/win32/cmd_quote.h"
#include "platform/win32/win32.h"

#include <windows.h>

#include <cstring>

namespace platform {
namespace {

// The command with its values quoted.
char cmdText[win32::cmdTextCapacity];
// The interpreter's name in quotes, its switches and the command in quotes.
char commandLine[1 + 255 + 16 + sizeof cmdText + 2];

// cmd.exe gets delayed expansion switched off, so that a ! in a value is an
// ordinary character, and /S, so that of the command in quotes that follows /C
// it takes off just these quotes, whatever the command begins with. Another
// interpreter gets "/C" and the command.
constexpr char cmdSwitches[] = "\" /V:OFF /S /C \"";
constexpr char otherSwitches[] = "\" /C";

// Whether the interpreter is cmd.exe, by the name of its file.
bool isCmd(const char* path, int length) {
    int start = length;
    while (start > 0 && path[start - 1] != '\\' && path[start - 1] != '/' && path[start - 1] != ':') --start;
    const char* name = path + start;
    int n = length - start;
    const char cmd[] = "CMD.EXE";
    if (n != 3 && n != 7) return false;
    for (int i = 0; i < n; ++i)
        if (upcaseChar(name[i]) != cmd[i]) return false;
    return true;
}

// The whole command line of the interpreter, terminated; false when the
// command cannot be given to it, with the start result in `end`. The
// interpreter's name stands first, quoted as a program name is, so that it
// finds its switches where it looks for them.
bool buildCommandLine(const LongText& interpreter, const CommandText& command, const InsertedValues* inserted,
                      ChildEnd& end) {
    win32::CmdTextProblem problem;
    int length = win32::buildCmdText(command.data(), command.size(), inserted, cmdText,
                                     static_cast<int>(sizeof cmdText), problem);
    if (length < 0) {
        end.named = problem.named;
        if (problem.why == win32::CmdRefusal::DoesNotFit) end.start = StartResult::TooLong;
        if (problem.why == win32::CmdRefusal::ValueNotData) end.start = StartResult::ValueReadAsCode;
        return false;
    }
    bool cmd = isCmd(interpreter.data(), interpreter.size());
    const char* switches = cmd ? cmdSwitches : otherSwitches;
    int n = 0;
    commandLine[n++] = '"';
    std::memcpy(commandLine + n, interpreter.data(), static_cast<size_t>(interpreter.size()));
    n += interpreter.size();
    std::memcpy(commandLine + n, switches, std::strlen(switches));
    n += static_cast<int>(std::strlen(switches));
    std::memcpy(commandLine + n, cmdText, static_cast<size_t>(length));
    n += length;
    if (cmd) commandLine[n++] = '"';
    commandLine[n] = '\0';
    return true;
}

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

ChildEnd runInterpreter(const CommandText& command, const InsertedValues* inserted) {
    ChildEnd end{StartResult::Failed, '\0', false, 0, 0};
    LongText interpreter;
    readEnvironment("COMSPEC", interpreter);
    if (interpreter.empty()) return end;
    char application[256];
    std::memcpy(application, interpreter.data(), static_cast<size_t>(interpreter.size()));
    application[interpreter.size()] = '\0';
    if (!buildCommandLine(interpreter, command, inserted, end)) return end;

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
