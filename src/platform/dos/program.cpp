// MS-DOS only: start-up, program parameters, environment and the end of the
// process, from the program segment prefix (PSP) that DOS put before the
// image. The other DOS services live in the files beside this one in dos/;
// all of them may assume real-mode MS-DOS 3 or later (see dos.h).
#include "platform/dos/dos.h"
#include "platform/host.h"
#include "platform/platform.h"

#include <cstring>

// The program's entry (driver/main.cpp): an ordinary function in a build
// without a C library, called by the start-up routine through zavStart.
int main(int argc, char** argv);

namespace platform {

namespace {

// Where the PSP keeps what the program reads (offsets in its own segment).
constexpr uint16_t pspEnvironment = 0x2C;
constexpr uint16_t pspTail = 0x80;

// The command tail, copied at start-up: the PSP's copy shares its place with
// the disk transfer area of the directory search.
char commandTail[128];

uint16_t environmentSegment = 0;

// An environment block is at most 32 KiB.
constexpr uint16_t environmentLimit = 0x8000;

struct Vector {
    uint16_t offset;
    uint16_t segment;
};

// The vectors the start-up installs handlers for, and beside each what is not
// in place: the system's handler while the program runs, the program's while
// a child runs.
constexpr uint8_t vectorNumbers[] = {0x23, 0x24};
Vector vectorsAside[2];

Vector readVector(uint8_t number) {
    Vector v;
    // 35h gives the vector in ES:BX; ES must be the program's again after it.
    asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %0\n\tpopw %%es"
                 : "=r"(v.segment), "=b"(v.offset)
                 : "a"(static_cast<uint16_t>(0x3500 | number))
                 : "memory");
    return v;
}

void writeVector(uint8_t number, Vector v) {
    // 25h takes the handler in DS:DX; DS is the program's again after it.
    asm volatile("pushw %%ds\n\tmovw %1, %%ds\n\tint $0x21\n\tpopw %%ds"
                 :
                 : "a"(static_cast<uint16_t>(0x2500 | number)), "r"(v.segment), "d"(v.offset)
                 : "memory");
}

void installHandlers() {
    void (*const handlers[])() = {zavBreakHandler, zavCriticalErrorHandler};
    uint16_t segment = dos::ownSegment();
    for (int i = 0; i < 2; ++i) {
        vectorsAside[i] = readVector(vectorNumbers[i]);
        writeVector(vectorNumbers[i], {dos::offsetOf(reinterpret_cast<const void*>(handlers[i])), segment});
    }
}

void copyCommandTail() {
    uint16_t segment = dos::ownSegment();
    int length = static_cast<unsigned char>(dos::farByte(segment, pspTail));
    if (length > 126) length = 126;
    for (int i = 0; i < length; ++i) commandTail[i] = dos::farByte(segment, static_cast<uint16_t>(pspTail + 1 + i));
    commandTail[length] = '\0';
}

uint16_t pspWord(uint16_t offset) {
    uint16_t segment = dos::ownSegment();
    return static_cast<uint16_t>(static_cast<unsigned char>(dos::farByte(segment, offset)) |
                                 (static_cast<unsigned char>(dos::farByte(segment, offset + 1)) << 8));
}

// The offset of the first byte after the environment's variables (the empty
// string that ends them), or environmentLimit when there is none.
uint16_t endOfVariables() {
    uint16_t p = 0;
    while (p < environmentLimit && dos::farByte(environmentSegment, p) != '\0') {
        while (p < environmentLimit && dos::farByte(environmentSegment, p) != '\0') ++p;
        ++p;
    }
    return p;
}

}  // namespace

void initialize(int, char**) {
    copyCommandTail();
    environmentSegment = pspWord(pspEnvironment);
    installHandlers();
    clearIoFailure();
}

// Names are the system's own here: nothing to report at start-up.
bool takeStartupNotice(StartupNotice&) { return false; }

// DOS 3 and later keep the program's full name behind the environment's
// variables: a word (the count of strings that follow, 1) and the name.
void ownExecutableName(FileName& out) {
    out.clear();
    if (environmentSegment == 0 || majorVersion() < 3) return;
    uint16_t p = static_cast<uint16_t>(endOfVariables() + 1 + 2);
    while (p < environmentLimit && out.size() < FileName::capacity) {
        char c = dos::farByte(environmentSegment, p++);
        if (c == '\0') break;
        out.append(c);
    }
}

int majorVersion() {
    dos::callDos(0x3000);
    return dos::answer.ax & 0xFF;
}

const char* usageNote() { return ""; }

// DOS puts back the int 23h and int 24h vectors it kept in the PSP, and
// closes every file still open.
void exitProcess(int code) {
    for (;;) {
        dos::callDos(static_cast<uint16_t>(0x4C00 | (code & 0xFF)));
    }
}

// The variables are NAME=value strings; names are matched as given (DOS
// keeps them in capitals), a value is cut to 255 characters.
void readEnvironment(const char* name, LongText& value) {
    value.clear();
    if (environmentSegment == 0) return;
    int nameLength = static_cast<int>(std::strlen(name));
    uint16_t p = 0;
    while (p < environmentLimit && dos::farByte(environmentSegment, p) != '\0') {
        int i = 0;
        while (i < nameLength && dos::farByte(environmentSegment, static_cast<uint16_t>(p + i)) == name[i]) ++i;
        if (i == nameLength && dos::farByte(environmentSegment, static_cast<uint16_t>(p + i)) == '=') {
            for (uint16_t v = static_cast<uint16_t>(p + i + 1); v < environmentLimit && value.size() < LongText::capacity; ++v) {
                char c = dos::farByte(environmentSegment, v);
                if (c == '\0') break;
                value.append(c);
            }
            return;
        }
        while (p < environmentLimit && dos::farByte(environmentSegment, p) != '\0') ++p;
        ++p;
    }
}

}  // namespace platform

namespace platform::dos {

void exchangeVectors() {
    for (int i = 0; i < 2; ++i) {
        Vector inPlace = readVector(vectorNumbers[i]);
        writeVector(vectorNumbers[i], vectorsAside[i]);
        vectorsAside[i] = inPlace;
    }
}

}  // namespace platform::dos

namespace platform::host {

bool nextWord(WordPlace& place, const char*& start, int& length) {
    if (!place.at) place.at = commandTail;
    return words::next(place.at, start, length);
}

}  // namespace platform::host

// Called by the start-up routine once the stack, the data and the memory
// block are set up; the program ends through exitProcess.
extern "C" [[noreturn]] void zavStart() {
    char* arguments[] = {nullptr};
    platform::exitProcess(main(0, arguments));
}
