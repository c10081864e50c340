// What each host's files provide to the portable platform files, and nothing
// outside src/platform sees: the words of the command tail, names (the whole
// expansion of a full name, the string the system's calls take), the raw
// operations under text and byte files, the work files' places and the lock
// of their directories, and the console's handles. One file per service and
// host implements its part (posix/files.cpp, win32/files.cpp, dos/files.cpp,
// and so on); the few parts that are the same everywhere are the portable
// file's that is named beside them.
#pragma once

#include <cstdint>

#include "base/text.h"
#include "host_facts.h"
#include "platform/platform.h"

namespace platform::host {

// ---- Parameters ---------------------------------------------------------------

// Where a walk through the words of the command tail stands (the tail split
// at runs of characters 0 to 32, with no quoting); a zeroed place stands
// before the first word.
struct WordPlace {
    int argument;       // the host's argument being read, where it has several
    const char* at;     // the next byte to read; null: the argument's first
};
// The word after the place, which then stands after it; false when none is left.
bool nextWord(WordPlace& place, const char*& start, int& length);
// Forgets the words looked up so far (parameters.cpp), for a host whose
// start-up may be run again with other arguments.
void forgetWords();

// ---- Names --------------------------------------------------------------------

// Room for any name the program hands in, with its terminating NUL.
constexpr int nameCapacity = FileName::capacity + 1;

// The name as a NUL-terminated string for the system's calls, on the hosts
// that take DOS names as they are (MS-DOS, Windows; names.cpp). False when it
// holds a NUL of its own: cut there, it would name another file.
bool terminatedName(const FileName& name, char (&out)[nameCapacity]);

// Room for a full DOS name of any length the host can give, with its NUL;
// and for the full name of a current directory, which MS-DOS keeps to 64
// characters below the drive's root. Host facts (host_facts.h, as
// platform.h says): fullNameCapacity, currentDirectoryNameCapacity.

// Full-path expansion, as expandFullPath does it, at any length the host's
// work buffer holds: the expansion there (until the next one) and its length
// in n; nullptr when it does not fit.
const char* wholeExpansion(const char* name, int length, int& n);
// The same copied out, NUL-terminated (names.cpp): its length, or -1 when it
// does not fit the capacity.
int fullDosName(const char* name, int length, char* out, int capacity);

// Appends what the user does to make a drive of the DOS directory, so that a
// file below it gets a shorter name: ZAV_DRIVES on POSIX (posix/name_hints.cpp),
// subst where the drives are the system's own (system_names.cpp). False, with
// nothing appended, when the host can tell nothing of use.
bool appendNearerDrive(LongText& text, const char* dosDirectory, int length);

// ---- Files --------------------------------------------------------------------

constexpr intptr_t noHandle = -1;

// Remembers that a file operation failed, until it is taken or cleared.
void noteIoFailure();
// Keeps what the system said of the failure being noted, for ioFailureReason
// (each host's files.cpp).
void keepFailureReason();

// An existing file for reading (not a directory, nor on POSIX a device; opening
// never blocks), or noHandle.
intptr_t openExisting(const FileName& dosName);
// A new or emptied file for writing, not through a link planted in its place, or noHandle.
intptr_t createFile(const FileName& dosName);
// Bytes read (more than 0), 0 at the end of the file, -1 on a failure.
int readSome(intptr_t handle, char* bytes, int count);
// Bytes written (more than 0), or -1 on a failure: nothing could be written.
int writeSome(intptr_t handle, const char* bytes, int count);
// All the bytes, in as many writes as it takes (portable, byte_files.cpp): how
// many reached the file, fewer than count when a write failed.
int writeWhole(intptr_t handle, const char* bytes, int count);
bool closeHandle(intptr_t handle);

// Whether a Ctrl-Z ends the host's own text files (only on DOS). A host
// fact: hostTextEndsAtCtrlZ.

#if ZAV_COPIES_FILE_HEADS
// Whether the handle is a plain file, whose head can be read again; a read
// from the place `at` of one, its position left where it is, as readSome.
bool isPlainFile(intptr_t handle);
int readAt(intptr_t handle, char* bytes, int count, int64_t at);
#endif

// ---- Work files ---------------------------------------------------------------

// Room for a host directory name, with its terminating NUL. A host fact:
// directoryCapacity.

// The refusals of workFileProblem, in the same words on every host
// (work_places.cpp): "<name> cannot be written: its directory does not exist";
// and `what` (File, Directory) with the host's path of it when given
// (`File "/home/ann/e/ERRORS.LST" of E:ERRORS.LST`), then `why`.
void describeMissingDirectory(LongText& problem, const FileName& dosName);
void describeRefusedPlace(LongText& problem, const char* what, const char* hostPath, const FileName& dosName,
                          const char* why);
// What stands on the way to the file's directory (a Directory, a Link):
// `Directory "/srv" above E:ERRORS.LST`, then `why`.
void describeRefusedAncestor(LongText& problem, const char* what, const char* hostPath, const FileName& dosName,
                             const char* why);

// Whether two names that do not expand alike still reach one file (two drives
// over one directory, links).
bool sameHostFile(const FileName& a, const FileName& b);

// The host directory that the named file goes into, resolved and
// NUL-terminated, in a form that is the same for every name that reaches it
// (on Windows it begins with the directory's identity, and within a run a
// directory keeps the form it was first reached by); false when it does not
// exist.
bool workDirectoryOf(const FileName& dosName, char (&directory)[directoryCapacity]);

// How much of that form tells the directory apart from every other, whatever
// name reached it: all of it, or on Windows its identity. So much of each
// directory a run holds is what the programs it starts are told.
int identifyingLength(const char* directory);

// Takes the lock of a work directory, waiting for it or not; a wait ends too
// when an interrupt is noted. Taken: `handle` holds it. Busy: another run
// holds it, `holder` being the process id it left in the lock (0: unknown).
// Refused: the lock is no lock of the user's, `why` says so in words that
// follow its name. None: the directory cannot be locked (then no other run can
// be waited for either).
enum class DirectoryLock { Taken, Busy, Refused, None };
struct LockDetails {
    intptr_t handle;
    uint32_t holder;
    const char* why;
};
DirectoryLock lockDirectory(const char* directory, bool wait, LockDetails& details);
void unlockDirectory(const char* directory, intptr_t handle);

// The host name of a directory's lock, as the user would look for it (the
// lock file), NUL-terminated; false where the lock has no name to show.
constexpr int lockNameCapacity = directoryCapacity + 16;
bool lockNameOf(const char* directory, char (&name)[lockNameCapacity]);

// A variable of the program's own environment, whole, as the programs it
// starts inherit it: its value (until the next call), or nullptr when unset;
// setting a null value unsets it.
const char* environmentValue(const char* name);
void setEnvironmentValue(const char* name, const char* value);

// ---- Console ------------------------------------------------------------------

// The handles of standard output and standard error, for writeSome; writes to
// one that is missing fail.
intptr_t standardOutput();
intptr_t standardError();

// The line character the ruler is drawn with, one character as the console
// shows it: U+2500 in UTF-8, the DOS code page's byte 0xC4, or where the
// console shows neither (the C locale of POSIX) the ASCII "-".
const char* consoleRuleCharacter();

}  // namespace platform::host

namespace platform::words {

// Characters 0 to 32 separate the words of a command tail.
inline bool separates(char c) { return static_cast<unsigned char>(c) <= 32; }

// The next word of a NUL-terminated text from p on, and p after it; false
// when only separators are left.
inline bool next(const char*& p, const char*& start, int& length) {
    while (*p && separates(*p)) ++p;
    if (!*p) return false;
    start = p;
    while (*p && !separates(*p)) ++p;
    length = static_cast<int>(p - start);
    return true;
}

}  // namespace platform::words
