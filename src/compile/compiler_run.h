// Running one expanded command line through the command interpreter.
#pragma once

#include "driver/text.h"
#include "platform/platform.h"

// Echoes the command and an empty line, runs it, and reports a failed start as an Error.
void runCommandLine(const CommandText& command, const platform::InsertedValues* inserted);
