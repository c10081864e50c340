// POSIX only: turns an expanded DOS command line into the text that `sh -c` is
// given, so that every inserted value reaches the shell as data. Pure: the drive
// mapping comes in as plain functions, so the quoting can be tested alone.
#pragma once

#include "platform/platform.h"

namespace platform::posix {

struct DriveLookup {
    bool (*driveExists)(char letter);
    bool (*hostPathOf)(const char* dosName, int length, char* hostPath, int capacity);
    // Whether the name stands for several host entries that differ only in
    // case, none spelled as it is (then hostPathOf gives it none); may be null.
    bool (*matchesSeveral)(const char* dosName, int length);
};

// Why a command cannot be handed to the shell, and what it names: the letter
// of a drive that does not exist, the selector of a value that stands where
// the shell would not take it as plain data (inside `...`, $'...', or anywhere
// after $( or ${), or the file name that several entries answer to.
enum class ShellRefusal { DoesNotFit, HoldsNul, ValueReadAsCode, NoSuchDrive, SeveralEntries };
struct ShellTextProblem {
    ShellRefusal why;
    char named;
    char name[256];   // for SeveralEntries, NUL-terminated
};

// Builds the shell text into `out` (not terminated) and returns its length, or -1
// when it cannot be built safely, with the reason in *problem when given.
int buildShellText(const char* command, int length, const InsertedValues* inserted,
                   const DriveLookup& drives, char* out, int capacity, ShellTextProblem* problem = nullptr);

}  // namespace platform::posix
