// MS-DOS only: running a command line through the interpreter that COMSPEC
// names, with load and execute (4B00h) and the command tail "/C COMMAND". The
// child runs with the system's int 23h and int 24h handlers, the program's
// own are exchanged for them around it. The child is the interpreter, whose
// exit code does not tell the compiler's: it is never looked at.
#include "platform/dos/dos.h"
#include "platform/host.h"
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

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Where a drive name may begin in a command: at its start, or after a blank,
// a tab, or one of < > | = , ; ( -- as the other hosts read a command.
bool startsWord(const CommandText& command, int at) {
    if (at == 0) return true;
    char c = command[at - 1];
    return c == ' ' || c == '\t' || c == '<' || c == '>' || c == '|' || c == '=' || c == ',' || c == ';' || c == '(';
}

// The first drive the command names that does not exist, or '\0'.
char missingDrive(const CommandText& command) {
    for (int i = 0; i + 1 < command.size(); ++i)
        if (command[i + 1] == ':' && isLetter(command[i]) && startsWord(command, i) && !driveExists(command[i]))
            return upcaseChar(command[i]);
    return '\0';
}

}  // namespace

ChildEnd runInterpreter(const CommandText& command, const InsertedValues*) {
    ChildEnd end{StartResult::Failed, '\0', false, 0, 0};
    end.named = missingDrive(command);
    if (end.named != '\0') {
        end.start = StartResult::NoSuchDrive;
        return end;
    }
    LongText interpreter;
    readEnvironment("COMSPEC", interpreter);
    // The program's name for 4B00h is at most 79 characters.
    FileName program;
    if (interpreter.empty() || interpreter.size() > FileName::capacity) return end;
    program.assign(interpreter);
    char programName[host::nameCapacity];
    if (!host::terminatedName(program, programName)) return end;

    // A command DOS would cut is not run: cut, it would do something else.
    int length = tailHeadLength + command.size();
    if (length > tailCapacity) {
        end.start = StartResult::TooLong;
        return end;
    }
    tail[0] = static_cast<char>(length);
    std::memcpy(tail + 1, tailHead, tailHeadLength);
    std::memcpy(tail + 1 + tailHeadLength, command.data(), static_cast<size_t>(command.size()));
    tail[1 + length] = '\r';

    uint16_t segment = dos::ownSegment();
    ExecBlock block{0, dos::offsetOf(tail), segment, dos::offsetOf(blankFcb), segment, dos::offsetOf(blankFcb),
                    segment};
    dos::settleAllBlocks();
    dos::exchangeVectors();
    uint16_t error = zavExecute(programName, &block);
    dos::exchangeVectors();
    if (error == 0) end.start = StartResult::Ended;
    else if (error == dos::errorNotEnoughMemory) end.start = StartResult::OutOfMemory;
    return end;
}

}  // namespace platform
