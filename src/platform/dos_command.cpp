// MS-DOS only: running a command line through the interpreter that COMSPEC
// names, with load and execute (4B00h) and the command tail "/C COMMAND". The
// child runs with the system's int 23h and int 24h handlers, the program's
// own are exchanged for them around it; the child's exit code is never
// looked at.
#include "platform/dos_host.h"
#include "platform/platform.h"

#include <cstring>

namespace platform {
namespace {

// The parameter block of 4B00h: the environment (0: a copy of the
// program's), and far pointers to the command tail and the two FCBs.
struct [[gnu::packed]] ExecBlock {
    uint16_t environment;
    uint16_t tailOffset;
    uint16_t tailSegment;
    uint16_t fcb1Offset;
    uint16_t fcb1Segment;
    uint16_t fcb2Offset;
    uint16_t fcb2Segment;
};

// The longest tail DOS passes: a length byte, 126 characters, a carriage return.
constexpr int tailCapacity = 126;
// "/C" and a blank: the interpreter of DOSBox finds its switch only as a
// word of its own, MS-DOS's takes it either way.
constexpr char tailHead[] = "/C ";
constexpr int tailHeadLength = 3;

char tail[1 + tailCapacity + 1];

// An unopened FCB with a blank name, for the interpreter's two FCBs: the
// command is in the tail, nothing is to be parsed into them.
char blankFcb[37] = {0, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

}  // namespace

StartResult runInterpreter(const CommandText& command, const InsertedValues*) {
    LongText interpreter;
    readEnvironment("COMSPEC", interpreter);
    // The program's name for 4B00h is at most 79 characters.
    FileName program;
    if (interpreter.empty() || interpreter.size() > FileName::capacity) return StartResult::Failed;
    program.assign(interpreter);
    char programName[dos::nameCapacity];
    if (!dos::terminatedName(program, programName)) return StartResult::Failed;

    // A command DOS would cut is not run: cut, it would do something else.
    int length = tailHeadLength + command.size();
    if (length > tailCapacity) return StartResult::Failed;
    tail[0] = static_cast<char>(length);
    std::memcpy(tail + 1, tailHead, tailHeadLength);
    std::memcpy(tail + 1 + tailHeadLength, command.data(), static_cast<size_t>(command.size()));
    tail[1 + length] = '\r';

    uint16_t segment = dos::ownSegment();
    ExecBlock block{0, dos::offsetOf(tail), segment, dos::offsetOf(blankFcb), segment, dos::offsetOf(blankFcb),
                    segment};
    dos::exchangeVectors();
    uint16_t error = zavExecute(programName, &block);
    dos::exchangeVectors();
    if (error == 0) return StartResult::Ended;
    return error == dos::errorNotEnoughMemory ? StartResult::OutOfMemory : StartResult::Failed;
}

}  // namespace platform
