// What each host's platform file provides to the portable file code (the
// pending failure and the text files), and nothing outside src/platform sees.
#pragma once

#include <cstdint>

#include "driver/text.h"

namespace platform::host {

constexpr intptr_t noHandle = -1;

// Remembers that a file operation failed, until takeIoFailure.
void noteIoFailure();
void clearIoFailure();

// An existing file for reading (not a directory, nor on POSIX a device; opening
// never blocks), or noHandle.
intptr_t openExisting(const FileName& dosName);
// A new or emptied file for writing, not through a link planted in its place, or noHandle.
intptr_t createFile(const FileName& dosName);
// Bytes read (more than 0), 0 at the end of the file, -1 on a failure.
int readSome(intptr_t handle, char* bytes, int count);
// All bytes or false: a short write is a failure.
bool writeAll(intptr_t handle, const char* bytes, int count);
bool closeHandle(intptr_t handle);

// The host's line end for text written.
extern const char lineEnd[];

}  // namespace platform::host
