// Running one expanded command line, the compiler's or the macro compiler's,
// through the command interpreter.
#pragma once

#include "base/text.h"
#include "core/messages.h"
#include "platform/platform.h"

// Echoes the command and an empty line, runs it, and reports a failed start as
// an Error. Returns how the child ended.
platform::ChildEnd runCommandLine(const CommandText& command, const platform::InsertedValues* inserted);

// The Error for a command line whose expansion did not fit: cut short, it would
// run without what was cut, often the redirection into the error file. A
// Warning where the line is only shown.
void reportCommandTooLong(MessageKind kind = MessageKind::Error);
