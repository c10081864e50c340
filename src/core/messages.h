// Every message to the user: "ZAV:  ", "ZAV Warning:  " or "ZAV Error:  " and
// the text, its line written in one call; an Error also rings the bell (at
// the console), sets the exit code and may wait for a key.
#pragma once

#include "base/text.h"

enum class MessageKind : unsigned char { Info = 0, Warning = 1, Error = 2 };

void reportMessage(MessageKind kind, const char* text, int length);
inline void reportMessage(MessageKind kind, const char* text) {
    reportMessage(kind, text, static_cast<int>(std::strlen(text)));
}
template <int N>
void reportMessage(MessageKind kind, const Text<N>& text) { reportMessage(kind, text.data(), text.size()); }

// The Error: name + " cannot be found", and why where the platform can tell
// (a full name too long for a file name, a host path on no drive).
void reportNotFound(const char* name, int length);
template <int N>
void reportNotFound(const Text<N>& name) { reportNotFound(name.data(), name.size()); }

// Reports `before`, the `length` characters at `middle` and `after` as one
// message, the shape of most messages that name something. With
// `withExtensions`, each extension of the table follows, in table order,
// after a blank: what a message about a file's extension shows of the lines
// there are.
void reportAround(MessageKind kind, const char* before, const char* middle, int length, const char* after,
                  bool withExtensions = false);
template <int N>
void reportAround(MessageKind kind, const char* before, const Text<N>& middle, const char* after) {
    reportAround(kind, before, middle.data(), middle.size(), after);
}

// Writes an empty line, and what the console held with it; then, where a
// key is waited for (standard input and output both the console), prompts on
// a line of its own, waits for a key and blanks the prompt.
void waitForKey();

// The one line of a run stopped by an interrupt, in the Error form but without
// the bell and the key wait; the exit code becomes 128 + the signal number.
void reportInterrupted(int signalNumber);

// Writes a text, or a whole line, to standard output.
void writeOut(const char* text);
void writeOut(const char* text, int length);
template <int N>
void writeOut(const Text<N>& text) { writeOut(text.data(), text.size()); }
void writeLineEnd();
// The texts one after the other, then a line end.
template <typename... Pieces>
void writeOutLine(const Pieces&... pieces) {
    (writeOut(pieces), ...);
    writeLineEnd();
}
