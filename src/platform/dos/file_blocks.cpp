// MS-DOS only: the reads and writes of open files in blocks of 63.5 KiB, held
// in memory beyond the program's segment. Every read or write that a program
// asks of DOS costs far more than the bytes it moves (in DOSBox about as much
// as a block of 32 KiB), and the program's own buffers must stay small to fit
// its segment: one block serves the file being read, one the file being
// written, and the program's reads and writes are copied from and into them.
// The memory is taken from DOS while a file uses a block and given back when
// it is closed, its pointer moved, or a child started, so that a compiler
// sees it free; where DOS has none to give, the calls go to DOS as they are.
#include "platform/dos/dos.h"
#include "platform/host.h"

namespace platform::dos {

namespace {

constexpr uint16_t blockBytes = 0xFE00;   // 127 sectors of 512 bytes
constexpr uint16_t blockParagraphs = blockBytes / 16;

struct FarBlock {
    intptr_t handle;     // host::noHandle: free, no memory held
    uint16_t segment;
    uint16_t start;      // reading: the first byte not yet taken
    uint16_t end;        // reading: the end of what DOS gave; writing: of what is held
};

FarBlock reading{host::noHandle, 0, 0, 0};
FarBlock writing{host::noHandle, 0, 0, 0};

// Functions 3Fh and 40h with DS the block's segment: bytes moved, or -1.
int transferFar(uint8_t function, intptr_t handle, uint16_t segment, uint16_t offset, uint16_t count) {
    uint16_t ax = static_cast<uint16_t>(function << 8);
    uint8_t failed;
    asm volatile("pushw %%ds\n\tmovw %w[segment], %%ds\n\tint $0x21\n\tpopw %%ds\n\tsetc %[failed]"
                 : "+a"(ax), [failed] "=q"(failed)
                 : "b"(static_cast<uint16_t>(handle)), "c"(count), "d"(offset), [segment] "r"(segment)
                 : "memory", "cc");
    return failed ? -1 : ax;
}

// The copies, four bytes at a step and the rest one by one; SI, DI and CX
// are the string registers of 16-bit code, enough in one segment.
void copyFromFar(char* to, uint16_t segment, uint16_t from, int count) {
    uint32_t source = from, target = offsetOf(to), words = static_cast<uint32_t>(count) >> 2;
    asm volatile("pushw %%ds\n\tmovw %w[segment], %%ds\n\trep movsl\n\tmovw %w[rest], %%cx\n\trep movsb\n\tpopw %%ds"
                 : "+S"(source), "+D"(target), "+c"(words)
                 : [segment] "a"(segment), [rest] "d"(static_cast<uint16_t>(count & 3))
                 : "memory");
}

void copyToFar(uint16_t segment, uint16_t to, const char* from, int count) {
    uint32_t source = offsetOf(from), target = to, words = static_cast<uint32_t>(count) >> 2;
    asm volatile("pushw %%es\n\tmovw %w[segment], %%es\n\trep movsl\n\tmovw %w[rest], %%cx\n\trep movsb\n\tpopw %%es"
                 : "+S"(source), "+D"(target), "+c"(words)
                 : [segment] "a"(segment), [rest] "d"(static_cast<uint16_t>(count & 3))
                 : "memory");
}

// The five handles DOS opens for every program (the console, or what the
// interpreter redirected it to) are written at once: only the files the
// program opens itself, from handle 5 on, take a block.
constexpr intptr_t firstOwnHandle = 5;

// Takes a block of memory from DOS (function 48h) for the handle.
bool claim(FarBlock& block, intptr_t handle) {
    if (handle < firstOwnHandle) return false;
    if (!callDos(0x4800, 0, 0, blockParagraphs)) return false;
    block = {handle, answer.ax, 0, 0};
    return true;
}

// Gives the memory back (function 49h, ES the block's segment).
void release(FarBlock& block) {
    uint16_t ax = 0x4900;
    asm volatile("pushw %%es\n\tmovw %w1, %%es\n\tint $0x21\n\tpopw %%es"
                 : "+a"(ax)
                 : "r"(block.segment)
                 : "memory", "cc");
    block = {host::noHandle, 0, 0, 0};
}

bool uses(const FarBlock& block, intptr_t handle) { return block.handle == handle && handle != host::noHandle; }

// Writes what the block holds; false when DOS took less than all of it.
bool flush(FarBlock& block) {
    uint16_t held = block.end;
    block.end = 0;
    return held == 0 || transferFar(0x40, block.handle, block.segment, 0, held) == held;
}

// Lets the read block go. DOS read ahead beyond what the program has taken:
// the file pointer goes back by that much (function 4201h, CX:DX negative).
bool settleReading() {
    uint32_t back = static_cast<uint32_t>(reading.start - reading.end);
    bool moved = back == 0 || callDos(0x4201, static_cast<uint16_t>(back & 0xFFFF), static_cast<uint16_t>(back >> 16),
                                       static_cast<uint16_t>(reading.handle));
    release(reading);
    return moved;
}

// Writes what the write block holds and lets it go.
bool settleWriting() {
    bool whole = flush(writing);
    release(writing);
    return whole;
}

}  // namespace

// A file read and written by turns (a byte file) has one block at a time.
int readThroughBlock(intptr_t handle, char* bytes, int count) {
    if (uses(writing, handle) && !settleWriting()) return -1;
    if (!uses(reading, handle) && (reading.handle != host::noHandle || !claim(reading, handle)))
        return transferFar(0x3F, handle, ownSegment(), offsetOf(bytes), static_cast<uint16_t>(count));
    if (reading.start == reading.end) {
        int n = transferFar(0x3F, handle, reading.segment, 0, blockBytes);
        if (n <= 0) return n;
        reading.start = 0;
        reading.end = static_cast<uint16_t>(n);
    }
    int available = reading.end - reading.start;
    int n = count < available ? count : available;
    copyFromFar(bytes, reading.segment, reading.start, n);
    reading.start = static_cast<uint16_t>(reading.start + n);
    return n;
}

int writeThroughBlock(intptr_t handle, const char* bytes, int count) {
    if (uses(reading, handle) && !settleReading()) return -1;
    if (!uses(writing, handle) && (writing.handle != host::noHandle || !claim(writing, handle)))
        return transferFar(0x40, handle, ownSegment(), offsetOf(bytes), static_cast<uint16_t>(count));
    int room = blockBytes - writing.end;
    int n = count < room ? count : room;
    copyToFar(writing.segment, writing.end, bytes, n);
    writing.end = static_cast<uint16_t>(writing.end + n);
    if (writing.end == blockBytes && !flush(writing)) return -1;
    return n;
}

bool settleBlocks(intptr_t handle) {
    bool settled = !uses(reading, handle) || settleReading();
    return (!uses(writing, handle) || settleWriting()) && settled;
}

void settleAllBlocks() {
    bool settled = reading.handle == host::noHandle || settleReading();
    if ((writing.handle != host::noHandle && !settleWriting()) || !settled) host::noteIoFailure();
}

}  // namespace platform::dos
