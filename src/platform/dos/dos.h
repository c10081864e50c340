// MS-DOS only: what the DOS platform files share among themselves and nothing
// else sees: the call of a DOS service (int 21h) and the few things of the
// tiny model that the services need. Every function here may assume real-mode
// MS-DOS 3 or later on a 386, with code, data and stack in one segment
// (CS = DS = ES = SS), as the start-up routine (dos/start.S) leaves them.
#pragma once

#include <cstdint>

#include "base/text.h"

namespace platform::dos {

// The registers a DOS service takes and gives back. Pointers are offsets in
// the program's own segment, which DS and ES hold.
struct Registers {
    uint16_t ax;
    uint16_t bx;
    uint16_t cx;
    uint16_t dx;
    uint16_t si;
    uint16_t di;
};

// Calls the DOS service that AH names; true when DOS reports success (carry
// clear). ES stays the program's segment: no service called this way may
// change it.
inline bool callDos(Registers& r) {
    // Copies, so that no register is left over to address r with.
    uint16_t ax = r.ax, bx = r.bx, cx = r.cx, dx = r.dx, si = r.si, di = r.di;
    bool failed;
    asm volatile("int $0x21\n\tsetc %b6"
                 : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "+S"(si), "+D"(di), "=m"(failed)
                 :
                 : "memory", "cc");
    r = {ax, bx, cx, dx, si, di};
    return !failed;
}

// A pointer of the program as the 16-bit offset DOS takes.
inline uint16_t offsetOf(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

// The registers that the last call of callDos below gave back.
inline Registers answer;

// Calls the DOS service that AH names with AX, DX, CX and BX as given, SI
// and DI 0; true when DOS reports success, the registers it gave back in
// `answer`. The one place of the call for the services that take no more: a
// caller loads only what it gives, in the registers of a call.
[[gnu::noinline]] inline bool callDos(uint16_t ax, uint16_t dx = 0, uint16_t cx = 0, uint16_t bx = 0) {
    answer = {ax, bx, cx, dx, 0, 0};
    return callDos(answer);
}
// The same with a name or a buffer of the program at DS:DX.
inline bool callDos(uint16_t ax, const void* dx, uint16_t cx = 0) { return callDos(ax, offsetOf(dx), cx); }

// The program's own segment (that of its PSP, code and data alike).
inline uint16_t ownSegment() {
    uint16_t segment;
    asm("movw %%ds, %0" : "=r"(segment));
    return segment;
}

// A byte outside the program's segment (the environment), read through FS,
// which nothing else uses.
inline char farByte(uint16_t segment, uint16_t offset) {
    char c;
    asm volatile("movw %1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(c) : "r"(segment), "r"(static_cast<uint32_t>(offset)));
    return c;
}

// The name as DOS resolves it (function 60h: drive, SUBST and JOIN, "." and
// ".." steps, capitals); false when DOS cannot. The file need not exist.
constexpr int trueNameCapacity = 128;
bool trueName(const FileName& name, char (&out)[trueNameCapacity]);

// The size of the file the last directory search that succeeded found
// (entryExists).
uint32_t foundSize();

// An open handle of a device (CON, NUL, a printer) rather than a file.
bool isDevice(uint16_t handle);
// Whether the handle is the console's input or output: a device whose
// information word has the given bit (01h console input, 02h console output).
bool handleIsConsole(uint16_t handle, uint16_t consoleBit);

// The error code of the last failed call of callDos is in ax on return;
// these are the ones the files act on.
constexpr uint16_t errorFileNotFound = 2;
constexpr uint16_t errorPathNotFound = 3;
constexpr uint16_t errorAccessDenied = 5;
constexpr uint16_t errorNotEnoughMemory = 8;

// The raw reads and writes of open files, through blocks of memory beyond the
// program's segment (file_blocks.cpp): as host::readSome and
// host::writeSome. Before a file's pointer moves or the file is closed,
// settleBlocks lets its blocks go: it writes what the write block holds, and
// puts the file pointer back where the program stands in what it has read;
// false when either fails. settleAllBlocks does so for every file before a
// child runs, a failure left pending.
int readThroughBlock(intptr_t handle, char* bytes, int count);
int writeThroughBlock(intptr_t handle, const char* bytes, int count);
bool settleBlocks(intptr_t handle);
void settleAllBlocks();

// Swaps the handlers of int 23h and int 24h with the ones set aside: the
// system's go into place for a child, and the program's back after it.
void exchangeVectors();

}  // namespace platform::dos

// The start-up routine's parts that the services use (dos/start.S).
extern "C" {
// The handlers the start-up installs: int 23h (Ctrl-C, Ctrl-Break) and
// int 24h (a critical error: the call fails).
void zavBreakHandler();
void zavCriticalErrorHandler();
// Set: the int 23h handler notes an interrupt in zavInterruption (2, the
// number of SIGINT) and the program goes on; clear: it ends the program.
extern volatile unsigned char zavInterruptsCaught;
extern volatile unsigned char zavInterruption;
// The last critical error the int 24h handler met since it was cleared: the
// high byte set, the low byte DOS's code for it (0 a write-protected disk, 2
// a drive not ready, ...); 0 when none.
extern volatile uint16_t zavCriticalError;
// Load and execute (4B00h) with every register and the stack kept; 0, or the
// DOS error code of a failed start. Its arguments are on the stack, and the
// caller takes them off.
[[gnu::regparm(0), gnu::cdecl]] uint16_t zavExecute(const char* program, const void* parameterBlock);
}
