// The operating-system services the program uses, as free functions over DOS
// names. Every name handed in or out is a DOS name (drive letter, colon,
// backslash path); each platform file turns them into what its host needs.
// Each host implements it in a folder of its own, one file per service under
// the same name (posix/files.cpp beside win32/files.cpp and dos/files.cpp);
// the portable files here (text_files.cpp, ...) hold what is the same on
// every host, and system_names.cpp what the two hosts whose drives are the
// system's own (MS-DOS, Windows) share. Nothing outside src/platform includes
// an operating-system header.
//
// Where the hosts differ in a constant (a line end, a buffer's size, what the
// host can tell), the value is a fact of the host, described here and given
// by the host_facts.h of the host's folder, which CMake puts on the include
// path; so is a service that only some hosts have, which the others answer
// in line.
#pragma once

#include <cstdint>

#include "base/text.h"
#include "host_facts.h"

namespace platform {

// ---- Start-up, parameters, end ------------------------------------------

// Called first by main with its arguments. Reads the drive mapping; problems
// with it wait for takeStartupNotice.
void initialize(int argc, char** argv);

// The platform's own messages found at start-up (a malformed drive mapping, a
// refused work directory: Warnings; a current directory on no drive: an Error),
// one per call, oldest first, so that they reach the user in the program's
// message form; false when none is left.
struct StartupNotice {
    bool isError;
    LongText text;
};
bool takeStartupNotice(StartupNotice& notice);

// The words of the command tail, split at runs of characters 0 to 32, no quoting.
// Parameter 0 is the running program's full name; one beyond the last is empty.
// Asked for in order, each costs only its own length; the count reads them all.
int parameterCount();
void parameter(int index, Text<127>& out);

// The running program's executable as a full DOS name.
void ownExecutableName(FileName& out);

// The operating system's major version (3 or later on every host we run on).
int majorVersion();

// A line the usage screen adds for this host, or an empty text.
const char* usageNote();

[[noreturn]] void exitProcess(int code);

// Whether the loader brings the stored configuration block into memory with
// the program's image, right where the object that holds the configuration
// lies (MS-DOS, where the linker puts it at the image's end): then it is read
// in place. Elsewhere it is read from the executable's tail. A host fact:
// storedBlockLoadedWithImage.

// ---- Environment --------------------------------------------------------

// The value of a variable, empty when it is unset. On POSIX, PATH and TMP are
// given as DOS names (a DOS list for PATH).
void readEnvironment(const char* name, LongText& value);

// ---- Names and directories ----------------------------------------------

// Full-path expansion: drive letter and colon, backslash, the current directory
// of that drive unless the name starts at its root, then the name; "." and ".."
// resolved; a to z upper-cased; "/" accepted as a separator in the input.
// Returns whether the whole expansion fits in a file name; when it does not,
// out holds its first 79 characters.
bool expandFullPath(const char* name, int length, FileName& out);

// What to tell the user about a name that leads to no file, where the host can
// tell more than that: on POSIX, when the host path the name most likely
// stands for (one that begins with "/", or whose ".." steps climb above its
// drive's root) lies on no drive, or on another drive than the name says.
// Sets `message` to the name as given, `what` (" cannot be found"), and why,
// with what to do; false, and `message` untouched, when the name is what it
// says (always on the hosts whose names are the system's own).
bool explainUnreachableName(const char* name, int length, const char* what, LongText& message);

// The Error for a name whose full DOS name is longer than a file name holds:
// "Name longer than 79 characters: ", that full name (shortened in the
// middle where the message needs the room), and, where it helps, how to make
// a drive nearer to the file, which would give it a shorter name.
void describeLongName(const char* name, int length, LongText& message);

// Directory search: true when an entry matches the name under the DOS attribute
// mask (0x10 admits directories, 0x08 volume labels; plain files always match).
constexpr int attrDirectory = 0x10;
constexpr int attrEveryEntry = 0x3F;
constexpr int attrFilesOnly = 0x27;
bool entryExists(const FileName& dosName, int attributeMask);

// Whether the name stands for no entry because it matches several that differ
// only in case, none spelled as the name is: only where names tell case apart
// (POSIX). A name looked for in several places is then looked for no further,
// and the message that it cannot be found names them. A host's service:
// matchesSeveralEntries(const FileName&), false at once on the other hosts.

// Whether the letter (either case) names a drive that exists.
bool driveExists(char letter);

// Whether the two names stand for the same file (or would, once created).
bool namesSameFile(const FileName& a, const FileName& b);

// ---- Failures of file operations -----------------------------------------

// A failed file operation stays pending until it is taken or cleared. While
// one is pending, reads of open files yield nothing and writes do nothing;
// opening, creating, closing, deleting and renaming are still carried out.
// Whether one failed since the failure was last taken or cleared; clears it.
[[nodiscard]] bool takeIoFailure();
// Clears it unseen: for a step whose failure loses nothing, or before a step
// that must not see an earlier one's.
void clearIoFailure();
// Looks at the pending failure without clearing it.
[[nodiscard]] bool ioFailurePending();
// Why the failure noted last happened, as far as the host tells, so that a
// message can name the way out; Other where it tells nothing (always on
// MS-DOS). Taking or clearing the failure leaves it as it is.
enum class IoReason : unsigned char { Other, NoPermission, ReadOnlyDisk, DiskFull, InUse };
IoReason ioFailureReason();

// ---- Text files -----------------------------------------------------------

// The buffer of each text file. MS-DOS keeps code, data and stack in one
// segment of 64 KiB, and the program's four text files fill what is left of it
// (their reads and writes go through larger blocks beyond it); elsewhere a
// large buffer makes long error files cheap to copy. A host fact:
// textBufferSize.
// Reads into a buffer that starts within a cache line cost several times as
// much on some hosts; a 386 in real mode has no cache lines to keep to, and
// its segment no bytes to spare. A host fact: textBufferAlignment.

// The number of a line of a text file, or a count of its lines, and the digits
// it may take. 64 bits where the host has them, so that it never wraps; a file
// of MS-DOS holds fewer than 2^32 bytes, and so fewer lines than 32 bits count.
// Host facts: the type LineNumber, and lineNumberDigits.

// Marks a static that holds text files, none of which is open while a child
// runs. On MS-DOS these lie at the end of the program's memory, which is given
// back to DOS while a child runs, so that a compiler finds it free; the
// statics are zero again afterwards, as at start-up. A host fact: the macro
// ZAV_FREED_WHILE_CHILD_RUNS, empty elsewhere.

// Whether the host reads an open file at any place without moving its read
// position (posix/files.cpp), so that a copy of a text file can hold back
// what is the file's own bytes until it differs. Not on MS-DOS, whose segment
// has no room for it, nor on Windows. A host fact: ZAV_COPIES_FILE_HEADS,
// 1 or 0, a macro since it decides members of a struct and declarations.

// Lines end at CR, LF or CR LF. A line is cut at 255 characters and the rest
// of it skipped. Lines written end with the host's line end.
struct TextFile {
    intptr_t handle;
    bool writing;
    bool atEnd;
    bool ctrlZEnds;     // a Ctrl-Z ends the file
    bool lineCut;       // the line just read goes on past 255 characters
    int bufferStart;
    int bufferEnd;
    int blockSize;      // of each read or write: grows while the file proves long
#if ZAV_COPIES_FILE_HEADS
    // Read, the place in the file of the buffer's first byte (buffer[i] is
    // byte bufferOrigin + i); a copy made with createCopyOf, the file it
    // copies while it holds back the first heldBack bytes of it, or null.
    int64_t bufferOrigin;
    bool endedWithLineFeed;   // the last line end taken was an LF alone
    TextFile* heldBackOf;
    int64_t heldBack;
#endif
    alignas(textBufferAlignment) char buffer[textBufferSize];
};

// What ends a text file besides its physical end. Dos: a Ctrl-Z (code 26), as
// in the configuration files, which old editors end with one. Host: the host's
// own text, in which a Ctrl-Z is an ordinary byte except on DOS itself; a
// compiler's messages may echo one from a source line.
enum class TextRules { Dos, Host };
void openTextForReading(TextFile& file, const FileName& dosName, TextRules rules);
// Creates or truncates; a symlink planted in the file's place is not followed.
void createText(TextFile& file, const FileName& dosName);
// Creates the copy of a text file open for reading, to be made of the lines
// read from it. As long as all it is given is the file's own bytes, each line
// whole with the host's line end, the copy writes nothing and only counts
// them; they are written in one step, from the file, before anything else is,
// or at the close. A copy abandoned before then has written nothing. Where the
// host cannot copy a file's head (or the file is no plain file), every line
// is written as it comes.
void createCopyOf(TextFile& copy, const FileName& dosName, TextFile& source);
void readLine(TextFile& file, LongText& line);
// Whether the line just read went on past its 255 characters.
bool lineWasCut(const TextFile& file);
// Writes the part of the line just read that lay beyond its 255 characters, so
// that a copy of a file loses nothing; nothing when the line was not cut.
void copyRestOfLine(TextFile& from, TextFile& to);
// Writes the line just read (`line`, as readLine gave it) whole to the copy,
// with the host's line end.
void copyLineRead(TextFile& from, const LongText& line, TextFile& to);
// The bytes read ahead at the read position of a file open for reading, for a
// reader that can take whole lines at once instead of one by one. None while a
// failure is pending or while the rest of a cut line is still to be passed.
struct ReadAhead {
    const char* bytes;
    int count;
};
ReadAhead readAhead(TextFile& file);
// What ends whole lines read ahead, as far as the reader that found them
// knows: LFs alone; CR LFs alone; LFs and CR LFs; or any of these and CRs alone.
enum class LineEnds { lineFeeds, crLfs, lineFeedsOrCrLfs, any };
// Takes the first `count` bytes read ahead as read. They must be whole lines,
// each ending as `ends` says; with `copy`, they are written to it as lines
// with the host's line end.
void takeWholeLines(TextFile& file, int count, LineEnds ends, TextFile* copy);
bool endOfText(TextFile& file);
void writeText(TextFile& file, const char* bytes, int count);
void writeLineEnd(TextFile& file);
void closeText(TextFile& file);
// Closes a file that is not kept (it is removed next): what a copy still holds
// back is not written.
void abandonText(TextFile& file);

// ---- Byte files -----------------------------------------------------------

struct ByteFile {
    intptr_t handle;
};

// Opens an existing file for reading and writing; it is neither created nor truncated.
void openForUpdate(ByteFile& file, const FileName& dosName);
// Opens the running program's own executable for reading.
void openOwnExecutable(ByteFile& file);
int32_t fileSize(ByteFile& file);
void seekTo(ByteFile& file, int32_t position);
// Returns the number of bytes read or written; a short write counts as a failure.
int readBytes(ByteFile& file, void* bytes, int count);
int writeBytes(ByteFile& file, const void* bytes, int count);
void closeBytes(ByteFile& file);

// ---- Whole files ----------------------------------------------------------

// Removes the file. On Windows a file that another program holds open (a
// compiler that outlived its run) keeps its name until that program closes it,
// and no new file can be made under the name meanwhile: there the file steps
// aside under a name of its own first and is removed from there, so that the
// name is free at once wherever the system lets the file be renamed.
void deleteFile(const FileName& dosName);
// Puts the file in the target's place, replacing an existing target in one step.
void replaceFile(const FileName& from, const FileName& to);
// Where a file cannot be replaced in one step (MS-DOS renames only onto a free
// name), replaceFile moves the target aside under its name with this
// extension until the file has taken its place, and then removes it; null
// where the host replaces in one step. A host fact: replaceAsideExtension.
// Makes `to` (created, or emptied when it is a plain file already) a file with
// the bytes and the mode of `from`; a link in its place is not followed.
void copyFile(const FileName& from, const FileName& to);

// Whether the name is the running program's own executable file.
bool isRunningProgram(const FileName& dosName);
// Why the running program's own file cannot be replaced while it runs, and
// what to do instead, where that is so (Windows); elsewhere an empty text.
const char* runningProgramStays();

// A found name as the file it reaches is named: on POSIX a program's name
// that was found without the ".EXE" asked for (C:\BIN\ZAV.EXE, the file
// /bin/zav) loses it; elsewhere the name stays as it is.
void nameAsFound(FileName& dosName);

// What the system tells of the file under a name: whether one is there and
// how many bytes it holds; where the host can tell it safely (`known`), also
// which file it is and when it last changed, so that two stamps taken before
// and after a program ran are equal when the program left it as it was. An
// unknown stamp never equals another. MS-DOS knows for certain only a missing
// file, and of one that is there its size.
struct FileStamp {
    bool known;
    bool exists;
    uint64_t identity[2];   // the host's own identity of the file
    int64_t size;
    int64_t changed[2];     // the host's times of its last changes, finest first
};
FileStamp stampOf(const FileName& dosName);
inline bool sameStamp(const FileStamp& before, const FileStamp& after) {
    if (!before.known || !after.known || before.exists != after.exists) return false;
    if (!before.exists) return true;
    return before.identity[0] == after.identity[0] && before.identity[1] == after.identity[1] &&
           before.size == after.size && before.changed[0] == after.changed[0] &&
           before.changed[1] == after.changed[1];
}
// Whether the name is known to hold no file at all.
inline bool knownMissing(const FileStamp& stamp) { return stamp.known && !stamp.exists; }

// A work file (the error file, its copy, the macro source, the macro file) must
// not be reachable by anyone else: its directory exists, is a real directory of
// this user that no one else may write, and the name is free or a plain file
// of this user with one link that no one else may write. False when it is so;
// otherwise true, with the reason in `problem`, naming the directory or the file.
bool workFileProblem(const FileName& dosName, LongText& problem);

// Before another program writes a work file by its name (the compiler's
// redirection the error file), once the old file is removed: where others may
// search its directory, makes the file, empty and the user's alone, since that
// program's umask decides the rights of a file it creates. True when it made
// the file. A file that cannot be made so is a failure left pending (the
// program must not run then); in a directory that no one else may search
// nothing is needed, and nothing is done.
bool keepPrivate(const FileName& dosName);
// Whether anybody else could reach a file of the user's: not on MS-DOS, which
// has one user, where keepPrivate does nothing. A host fact:
// othersMayReachFiles.

// Runs that share work files take turns: the directories of the given names are
// held from before the compiler starts until the macro compiler has ended, by
// a lock that nobody but the user can take. On POSIX and Windows the programs
// started meanwhile hold it with the run, so that a compiler that outlives its
// run (ZAV killed) keeps the next one waiting until it ends. Not on MS-DOS,
// where one program runs at a time and no run can meet another. A host
// fact: workFilesLocked.
struct WorkLock {
    int count;
    intptr_t handles[4];
};
// Taken: every directory is held. Busy: another run holds one; without wait
// at once, with wait only when an interrupt ended the wait. HeldByCaller: the
// run that started this program (through its compiler) holds one, and would
// wait for this program for ever. Refused: one's lock is no lock of the
// user's (a FIFO, a directory, a link, a file that cannot be opened).
enum class LockResult { Taken, Busy, HeldByCaller, Refused };
// Where the lock was not taken: which of the names given its directory is
// for, the lock's host name (empty where it has none to show), the process id
// that the run holding it left there (0 where the host cannot tell), and, when
// Refused, why, in words that follow the lock's name (" is not a plain file").
struct LockProblem {
    int nameIndex;
    const char* lockName;
    uint32_t holder;
    const char* why;
};
LockResult lockWorkFiles(WorkLock& lock, const FileName* names, int count, bool wait, LockProblem& problem);
void unlockWorkFiles(WorkLock& lock);

// ---- Console and keyboard -------------------------------------------------

// The host's line end for text written (console, error copy, macro source),
// known when the program is built: a host fact, lineEnd.
inline constexpr int lineEndLength = sizeof lineEnd - 1;
inline constexpr bool lineEndIsLf = lineEndLength == 1;

// Written at once, nothing held back but what holdConsole holds; a console
// that cannot be written (a closed pipe) does not stop the program.
void writeConsole(const char* bytes, int count);
void writeConsoleLineEnd();
// From holdConsole on, what is written to standard output is held, to go out
// in one write at releaseConsole (or before, should it outgrow the room kept
// for it): a message, and what comes with it.
void holdConsole();
void releaseConsole();
// Whether standard output is the console (a terminal), where a bell rings:
// not a file or a pipe that output was redirected into.
bool outputIsConsole();
// Writes count horizontal-line characters (code 0xC4 of the DOS code page).
void writeConsoleRule(int count);

// Writes one line to standard error, the bytes and then the host's line end,
// at once. Kept apart from standard output, whose bytes it never changes.
void writeDiagnostic(const char* bytes, int count);

// Whether a key wait is held: standard input and standard output are both
// the console. A wait, and its prompt, are only for someone who sees the
// prompt and can answer it.
bool keyWaitHeld();
// While a key wait is held: true when a keystroke is waiting, without taking
// it; then discards every typed key and writes a carriage return.
bool keyPressed();
void discardKeys();

// ---- Child processes ------------------------------------------------------

// Where a $-variable put its value into a command line, so that the host can
// hand the value to the interpreter as data.
struct InsertedValue {
    unsigned char start;    // 0-based offset in the expanded command
    unsigned char length;
    char variable;          // the selector, upper-cased: 'F', 'O', '1', ...
};
struct InsertedValues {
    int count;
    InsertedValue items[128];
};

// How a child run ended. The start results: it started and ended; not enough
// memory (or processes) to start it; any other failure to start; the command is
// longer than the interpreter takes (not started); the command names a drive
// that does not exist (not started; `named` is the letter); a value stands
// where the interpreter would read it as code, not as data (not started, POSIX
// and Windows; `named` is the variable's selector); the command names a file
// that several entries answer to, none spelled as it is (not started, POSIX
// only; explainRefusedName tells of it).
enum class StartResult { Ended, OutOfMemory, Failed, TooLong, NoSuchDrive, ValueReadAsCode, SeveralEntries };
// Only the POSIX shell and cmd.exe are handed values to quote, so only there
// can one be refused; the Error says "Command line puts $X" and then where.
// Host facts: valuesMayBeReadAsCode, and valueReadAsCodePlace, the where
// (empty on a host that refuses none).
// Whether the host tells how the interpreter's child ended: not MS-DOS,
// whose interpreter keeps the compiler's exit code to itself. A host fact:
// childStatusKnown.
struct ChildEnd {
    StartResult start;
    char named;
    bool statusKnown;   // the host tells the child's exit status
    int status;         // its exit status, when it ended of itself
    int signal;         // the signal that ended it, or 0
};

// Runs the command through the command interpreter and waits for it to end.
ChildEnd runInterpreter(const CommandText& command, const InsertedValues* inserted);

// The Error for the name that kept the last command from starting with
// SeveralEntries: the name and the entries that answer to it. False where no
// command is ever kept from starting so. A host's service:
// explainRefusedName(LongText&).

// ---- Interruption ---------------------------------------------------------

// From this call on, an interrupt (Ctrl-C, Ctrl-Break; on POSIX also SIGQUIT,
// SIGTERM and SIGHUP) no longer ends the program at once: it is noted, a
// running child is left to end, and the program asks interruption() where it
// may stop cleanly.
void catchInterrupts();
// The signal number of the first interrupt noted (2 for Ctrl-C and
// Ctrl-Break), or 0.
int interruption();

}  // namespace platform
