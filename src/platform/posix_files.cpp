// placeholder: text and byte files land next
#include "platform/platform.h"
#include "platform/posix_host.h"

namespace platform {
namespace { bool ioFailed = false; }
bool takeIoFailure() { bool f = ioFailed; ioFailed = false; return f; }
bool ioFailurePending() { return ioFailed; }
void openTextForReading(TextFile&, const FileName&) { ioFailed = true; }
void createText(TextFile&, const FileName&) { ioFailed = true; }
void readLine(TextFile&, LongText& line) { line.clear(); }
bool endOfText(TextFile&) { return true; }
void writeText(TextFile&, const char*, int) {}
void writeLineEnd(TextFile&) {}
void closeText(TextFile&) {}
void openForUpdate(ByteFile&, const FileName&) { ioFailed = true; }
void openOwnExecutable(ByteFile&) { ioFailed = true; }
int32_t fileSize(ByteFile&) { return 0; }
void seekTo(ByteFile&, int32_t) {}
int readBytes(ByteFile&, void*, int) { return 0; }
int writeBytes(ByteFile&, const void*, int) { return 0; }
void closeBytes(ByteFile&) {}
void deleteFile(const FileName&) {}
void replaceFile(const FileName&, const FileName&) {}
namespace posix {
void noteIoFailure() { ioFailed = true; }
void clearIoFailure() { ioFailed = false; }
}
}  // namespace platform
