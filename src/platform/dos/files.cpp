// MS-DOS only: the raw file operations under the portable text and byte
// files, and those on whole files: delete, rename, replace and copy, the
// program's own file, a file's stamp; by handle (functions 3Ch to 44h, 56h).
// Every failure is left pending for the caller; a critical error (a drive not
// ready, a write-protected disk) fails the call, through the start-up's int
// 24h handler, and is left pending like any other.
#include "base/path_split.h"
#include "platform/dos/dos.h"
#include "platform/host.h"
#include "platform/platform.h"

#include <cstring>

namespace platform {

namespace {

void fail() { host::noteIoFailure(); }

constexpr uint16_t attributeDirectory = 0x10;
constexpr uint16_t attributeVolumeLabel = 0x08;

// The attributes of the named entry (function 4300h), or the DOS error code.
bool readAttributes(const char* name, uint16_t& attributes) {
    bool found = dos::callDos(0x4300, name);
    attributes = found ? dos::answer.cx : dos::answer.ax;
    return found;
}

// Opens with the access mode of function 3Dh (0 reading, 2 reading and
// writing) a file that is neither a directory nor a device: a directory has
// no bytes, and a device (CON) could keep the reading waiting for ever.
intptr_t openPlainFile(const FileName& dosName, uint8_t access) {
    char name[host::nameCapacity];
    if (!host::terminatedName(dosName, name)) return host::noHandle;
    uint16_t attributes = 0;
    if (readAttributes(name, attributes) && (attributes & attributeDirectory)) return host::noHandle;
    if (!dos::callDos(static_cast<uint16_t>(0x3D00 | access), name)) return host::noHandle;
    uint16_t handle = dos::answer.ax;
    if (dos::isDevice(handle)) {
        host::closeHandle(handle);
        return host::noHandle;
    }
    return handle;
}

// Moves the file pointer (function 42h) and gives the new position.
bool movePointer(intptr_t handle, uint8_t origin, int32_t offset, int32_t& position) {
    if (!dos::settleBlocks(handle)) return false;
    uint32_t to = static_cast<uint32_t>(offset);
    if (!dos::callDos(static_cast<uint16_t>(0x4200 | origin), static_cast<uint16_t>(to & 0xFFFF),
                      static_cast<uint16_t>(to >> 16), static_cast<uint16_t>(handle)))
        return false;
    position = static_cast<int32_t>((static_cast<uint32_t>(dos::answer.dx) << 16) | dos::answer.ax);
    return true;
}

bool renameFile(const char* from, const char* to) {
    dos::Registers r{0x5600, 0, 0, dos::offsetOf(from), 0, dos::offsetOf(to)};
    return dos::callDos(r);
}

bool removeFile(const char* name) { return dos::callDos(0x4100, name); }

}  // namespace

// ---- Raw operations under the text files --------------------------------------

namespace host {

// What DOS tells of a failure costs the program bytes it does not have.
void keepFailureReason() {}

intptr_t openExisting(const FileName& dosName) { return openPlainFile(dosName, 0); }

intptr_t createFile(const FileName& dosName) {
    char name[host::nameCapacity];
    if (!host::terminatedName(dosName, name)) return noHandle;
    if (!dos::callDos(0x3C00, name)) return noHandle;
    return dos::answer.ax;
}

int readSome(intptr_t handle, char* bytes, int count) { return dos::readThroughBlock(handle, bytes, count); }

int writeSome(intptr_t handle, const char* bytes, int count) {
    // Function 40h with a count of 0 would cut the file at the file pointer.
    if (count <= 0) return -1;
    int n = dos::writeThroughBlock(handle, bytes, count);
    return n == 0 ? -1 : n;   // 0 bytes: the disk is full
}

bool closeHandle(intptr_t handle) {
    bool written = dos::settleBlocks(handle);
    return dos::callDos(0x3E00, 0, 0, static_cast<uint16_t>(handle)) && written;
}

}  // namespace host

// ---- Byte files -------------------------------------------------------------

// A read-only file refuses this; the running program's own file does not.
void openForUpdate(ByteFile& file, const FileName& dosName) {
    file.handle = openPlainFile(dosName, 2);
    if (file.handle == host::noHandle) fail();
}

void openOwnExecutable(ByteFile& file) {
    FileName own;
    ownExecutableName(own);
    file.handle = own.empty() ? host::noHandle : openPlainFile(own, 0);
    if (file.handle == host::noHandle) fail();
}

// The size is where the pointer stands at the end; it goes back afterwards.
int32_t fileSize(ByteFile& file) {
    int32_t position = 0;
    int32_t size = 0;
    int32_t back = 0;
    if (file.handle == host::noHandle || !movePointer(file.handle, 1, 0, position) ||
        !movePointer(file.handle, 2, 0, size) || !movePointer(file.handle, 0, position, back)) {
        fail();
        return 0;
    }
    return size;
}

void seekTo(ByteFile& file, int32_t position) {
    int32_t at = 0;
    if (file.handle == host::noHandle || position < 0 || !movePointer(file.handle, 0, position, at)) fail();
}

// ---- Whole files --------------------------------------------------------------

void deleteFile(const FileName& dosName) {
    char name[host::nameCapacity];
    if (!host::terminatedName(dosName, name) || !removeFile(name)) fail();
}

// DOS renames only onto a name that is free. The target steps aside under a
// name of its own first, the file takes its place, and only then is the old
// target removed: whichever step fails, the target's name holds the old file
// or the new one. A name aside that is taken already (left by a run that was
// stopped between the steps) is not touched, and the target stays as it is.
void replaceFile(const FileName& from, const FileName& to) {
    char fromName[host::nameCapacity];
    char toName[host::nameCapacity];
    if (!host::terminatedName(from, fromName) || !host::terminatedName(to, toName)) return fail();
    if (renameFile(fromName, toName)) return;   // there was no target

    FileName aside;
    nameWithExtension(to, ".$$~", aside);
    char asideName[host::nameCapacity];
    if (!host::terminatedName(aside, asideName) || aside.equals(to) || !renameFile(toName, asideName)) return fail();
    if (!renameFile(fromName, toName)) {
        renameFile(asideName, toName);
        return fail();
    }
    removeFile(asideName);
}

// Function 3Ch creates the file or empties it. The bytes go across in blocks;
// the attributes follow once they are written (a read-only copy could not be
// written).
void copyFile(const FileName& from, const FileName& to) {
    char fromName[host::nameCapacity];
    char toName[host::nameCapacity];
    uint16_t attributes = 0;
    if (!host::terminatedName(from, fromName) || !host::terminatedName(to, toName) ||
        !readAttributes(fromName, attributes))
        return fail();
    intptr_t source = openPlainFile(from, 0);
    if (source == host::noHandle) return fail();
    if (!dos::callDos(0x3C00, toName)) {
        host::closeHandle(source);
        return fail();
    }
    intptr_t target = dos::answer.ax;
    char block[512];
    bool whole = true;
    for (int n; whole && (n = host::readSome(source, block, sizeof block)) != 0;)
        whole = n > 0 && host::writeWhole(target, block, n) == n;
    host::closeHandle(source);
    if (!host::closeHandle(target)) whole = false;
    if (!whole || !dos::callDos(0x4301, toName, static_cast<uint16_t>(attributes & ~(attributeDirectory | attributeVolumeLabel))))
        fail();
}

bool isRunningProgram(const FileName& dosName) {
    FileName own;
    ownExecutableName(own);
    char named[dos::trueNameCapacity];
    char running[dos::trueNameCapacity];
    return !own.empty() && dos::trueName(dosName, named) && dos::trueName(own, running) &&
           std::strcmp(named, running) == 0;
}

// DOS writes the running program's file like any other.
const char* runningProgramStays() { return ""; }

void nameAsFound(FileName&) {}

IoReason ioFailureReason() { return IoReason::Other; }

// DOS keeps a file's time to two seconds, and a compiler that runs within
// them may well write as many bytes as the last one: only a file that is not
// there is known for certain, and of one that is there its size.
FileStamp stampOf(const FileName& dosName) {
    FileStamp stamp{};
    char name[host::nameCapacity];
    uint16_t answer = 0;
    if (!host::terminatedName(dosName, name)) return stamp;
    if (readAttributes(name, answer)) {
        stamp.exists = true;
        if (entryExists(dosName, attrFilesOnly)) stamp.size = dos::foundSize();
        return stamp;
    }
    stamp.known = answer == dos::errorFileNotFound || answer == dos::errorPathNotFound;
    return stamp;
}

}  // namespace platform

namespace platform::dos {

bool isDevice(uint16_t handle) {
    constexpr uint16_t deviceInformationIsDevice = 0x80;
    return !callDos(0x4400, 0, 0, handle) || (answer.dx & deviceInformationIsDevice);
}

}  // namespace platform::dos
