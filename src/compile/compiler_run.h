// Running one expanded command line through the command interpreter.
#pragma once

#include "base/text.h"
#include "platform/platform.h"

// Echoes the command and an empty line, runs it, and reports a failed start as an Error.
void runCommandLine(const CommandText& command, const platform::InsertedValues* inserted);

// The Warning for a command line whose expansion did not fit and runs cut short:
// what was cut, often the redirection into the error file, changes what it does.
void reportCutCommandLine();
