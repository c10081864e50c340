// POSIX only: what the POSIX platform files share among themselves and nothing
// else sees. Every function here may assume a POSIX host.
#pragma once

namespace platform::posix {

// Reads ZAV_DRIVES (or sets up the default drives) and the host's current
// directory again; called by initialize, so every call starts afresh.
void loadDrives();

// The DOS name of an absolute host path: the drive whose directory holds it
// (the longest such prefix), a colon, a backslash, the rest with "/" turned into
// "\" and a to z upper-cased. False when no drive holds it or it does not fit.
// The path is taken as written first, then with its links resolved.
bool dosNameOf(const char* hostPath, char* out, int capacity);

// Hands a Warning to the sink, or keeps it until a sink is set.
void reportWarning(const char* text, int length);

// The host path of the running program's executable; false when unknown.
bool ownExecutablePath(char* out, int capacity);

// Puts the terminal back into the mode it had before a key wait, if a wait
// changed it. Safe to call at any time.
void restoreTerminal();

}  // namespace platform::posix
