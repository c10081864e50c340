// Windows only, yet pure (no system header), so that every host's tests build
// it: turns an expanded command line into the text that cmd.exe is given, so
// that every inserted value reaches cmd.exe, and the program it starts, as
// exactly the text it stands for.
#pragma once

#include "platform/platform.h"

namespace platform::win32 {

// Why a command cannot be handed to cmd.exe: it does not fit; it holds a NUL,
// which would end it early; or a value cannot be given as data, since it holds
// a double quote, a CR, an LF or a NUL, or stands inside double quotes within
// a %...% of the template, where cmd.exe would read it as the name of a
// variable (`named` is then the value's selector).
enum class CmdRefusal { DoesNotFit, HoldsNul, ValueNotData };
struct CmdTextProblem {
    CmdRefusal why;
    char named;
};

// Room for the text of any command line: a character of it becomes at most
// three ("%" for a %), and a value gets two quotes around it.
constexpr int cmdTextCapacity = 3 * CommandText::capacity + 2;

// Builds the text into `out` (not terminated) and returns its length, or -1
// with the reason in `problem`.
int buildCmdText(const char* command, int length, const InsertedValues* inserted, char* out, int capacity,
                 CmdTextProblem& problem);

}  // namespace platform::win32
