// POSIX only: what the POSIX platform files share among themselves and nothing
// else sees, the drive mapping that carries DOS names onto host paths above all.
// Every function here may assume a POSIX host.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "base/text.h"

namespace platform::posix {

constexpr int hostPathCapacity = 4096;

// Reads ZAV_DRIVES (or sets up the default drives) and the host's current
// directory again; called by initialize, so every call starts afresh.
void loadDrives();

// The host path that a full or partial DOS name stands for (a name without a
// drive is taken on the current drive, in its current directory). Each
// component is the entry spelled as it was typed (or as the host gave it),
// else the one entry that differs from it only in case; a missing one keeps
// its spelling. False when the name's drive does not exist, the path does not
// fit, or several entries answer to a component, none spelled so.
bool hostPathOf(const char* dosName, int length, char* hostPath, int capacity);

// The directory part of a host path, resolved (host::directoryCapacity bytes
// at most), and where its last component starts; false when the directory
// cannot be resolved.
bool resolvedDirectory(const char* host, char* directory, const char** last);

// Forgets the entries of directories listed so far, and which files names
// were found to be, which the run has changed, or a program it started may
// have: the next lookup that needs them looks again. What names were found to
// stand for is kept.
void entriesMayHaveChanged();

// Where a name stands for several entries of a host directory that differ
// only in case, none spelled as the name is: that directory and the entries,
// the first few in byte order.
struct SeveralEntries {
    char directory[hostPathCapacity];
    int count;                  // of all that match
    int shown;                  // of those in names
    char names[4][256];
};
// Whether the DOS name stands for several entries so, somewhere on its way;
// then hostPathOf gives it no host path.
bool severalEntriesOf(const char* dosName, int length, SeveralEntries& found);

// ---- Routes to host directories (directory_routes.cpp) -----------------------

// The user the program runs as (its effective user), asked of the system once.
uid_t userId();

// The first thing on the way to a directory that another user could change:
// a directory in which a name is looked up, or a link that is followed.
enum class Hazard { None, Directory, Link };
struct Route {
    char resolved[hostPathCapacity];    // every link resolved; "/" for the root
    uid_t owner;                        // of the directory reached
    mode_t mode;
    Hazard hazard;
    char hazardPath[hostPathCapacity];  // the directory or the link
    const char* why;                    // for a directory: " belongs to another user", ...
    uid_t linkOwner;                    // for a link
};
// The route to an existing directory, given by its absolute host path; null
// when it leads to no directory. Followed once a run, kept until the next
// start (forgetRoutes).
const Route* routeTo(const char* directory);
// The route to a drive's directory as ZAV_DRIVES names it (relative to the
// current directory unless absolute), kept under its resolved path, on which
// every name of the drive is built: what was found on the way holds for them.
const Route* routeOfDrive(const char* directory);
void forgetRoutes();
// Appends the user's name and number ("ann (uid 1000)"), or the number alone.
void appendOwner(LongText& text, uid_t owner);

// The DOS name of an absolute host path: the drive whose directory holds it
// (the longest such prefix), a colon, a backslash, the rest with "/" turned into
// "\" and a to z upper-cased. False when no drive holds it or it does not fit.
// The path is taken as written first, then with its links resolved.
bool dosNameOf(const char* hostPath, char* out, int capacity);

// Gives the open file the rights of a work file: read and write for the user,
// none for anybody else. False when it could not, the rights left as they were;
// given what fstat said of it, it does not ask again.
[[nodiscard]] bool makeUsersAlone(int fd);
[[nodiscard]] bool makeUsersAlone(int fd, const struct stat& info);

// The drives in force, in the order they were named: the letter and the host
// directory (canonical, without a trailing "/"; empty for the host root) of
// the one at `index`, from 0; false beyond the last.
bool namedDrive(int index, char& letter, const char*& directory, int& length);

// The current drive and the host directory its current directory stands
// for; false when the host's current directory lies on no drive.
bool currentPlace(char& letter, const char*& directory, int& length);

// Appends ZAV_DRIVES="..." as it would name the drives in force and, after
// them, a new drive on the host directory, under the first free letter (from
// C); nothing more when every letter is taken.
void appendMappingAdvice(LongText& text, const char* directory, int length);

// Appends the text as one word of a shell command, quoted where it needs it.
void appendShellWord(LongText& text, const char* word, int length);

// Keeps a start-up Warning or Error until the driver takes it (takeStartupNotice).
void reportNotice(bool isError, const LongText& text);

// The host path of the running program's executable; false when unknown.
bool ownExecutablePath(char* out, int capacity);

// The ruler's line character for a locale's character set (nl_langinfo's
// CODESET; null when there is no locale): U+2500 in UTF-8 for UTF-8, 0xC4 for
// a DOS code page, the ASCII "-" for any other (the C locale's ASCII above all).
const char* ruleCharacterOf(const char* codeset);

// Puts the terminal back into the mode it had before a key wait, if a wait
// changed it. Safe to call at any time.
void restoreTerminal();

// While a child runs: SIGINT and SIGQUIT are noted, not acted on (what they did
// before goes to the two actions given, for the caller to put back).
void holdInterrupts(struct sigaction& interrupt, struct sigaction& quit);
// Notes an interrupt as if the program had received it.
void noteInterrupt(int signalNumber);
// Blocks the interrupts that the program catches; `before` is the mask to put back.
void blockInterrupts(sigset_t& before);
// While a command runs, the interrupts that the program catches are passed on
// to it (see interrupts.cpp): to its process group of its own, or to the
// interpreter where it shares the program's. Called with the caught signals
// blocked, right after the start; one noted before is passed on at once.
void passInterruptsTo(pid_t child, bool ownGroup);
void stopPassingInterrupts();
// Forgets the interrupts noted so far; called by initialize.
void forgetInterrupts();

}  // namespace platform::posix
