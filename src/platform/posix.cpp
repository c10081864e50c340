// placeholder POSIX platform: console output only, until the real one lands.
#include "platform/platform.h"
#include "platform/posix_drives.h"

#include <cstdlib>
#include <unistd.h>

namespace platform {
namespace { int argCount = 0; char** args = nullptr; }
void initialize(int argc, char** argv) { argCount = argc; args = argv; }
void setWarningSink(WarningSink) {}
int parameterCount() { return argCount - 1; }
void parameter(int index, Text<127>& out) { out.clear(); if (index < argCount) out.assign(args[index]); }
void ownExecutableName(FileName& out) { out.clear(); }
int majorVersion() { return 3; }
void exitProcess(int code) { std::_Exit(code); }
void readEnvironment(const char*, LongText& value) { value.clear(); }
void expandFullPath(const char* name, int length, FileName& out) { out.assign(name, length); }
bool entryExists(const FileName&, int) { return false; }
bool takeIoFailure() { return true; }
bool ioFailurePending() { return true; }
void openTextForReading(TextFile&, const FileName&) {}
void createText(TextFile&, const FileName&) {}
void readLine(TextFile&, LongText& line) { line.clear(); }
bool endOfText(TextFile&) { return true; }
void writeText(TextFile&, const char*, int) {}
void writeLineEnd(TextFile&) {}
void closeText(TextFile&) {}
void openForUpdate(ByteFile&, const FileName&) {}
void openOwnExecutable(ByteFile&) {}
int32_t fileSize(ByteFile&) { return 0; }
void seekTo(ByteFile&, int32_t) {}
int readBytes(ByteFile&, void*, int) { return 0; }
int writeBytes(ByteFile&, const void*, int) { return 0; }
void closeBytes(ByteFile&) {}
void deleteFile(const FileName&) {}
void replaceFile(const FileName&, const FileName&) {}
void writeConsole(const char* bytes, int count) { if (write(1, bytes, count) < 0) {} }
void writeConsoleLineEnd() { writeConsole("\n", 1); }
void writeConsoleRule(int) {}
bool keyPressed() { return true; }
void discardKeys() { writeConsole("\r", 1); }
namespace posix {
bool hostPathOf(const char*, int, char*, int) { return false; }
bool driveExists(char) { return false; }
}
}  // namespace platform
