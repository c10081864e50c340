// Messages that name long paths: a path too long for the room a message has
// keeps both its ends, so that what the message says to do, at its end,
// stays whole.
#pragma once

#include <cstring>

#include "base/text.h"

// Appends the text whole when it has at most `room` characters; a longer one
// keeps its start and its end with "..." between them, so that both the drive
// and the file of a long path stay in view.
template <int N>
void appendShortened(Text<N>& t, const char* s, int n, int room) {
    if (n <= room) {
        t.append(s, n);
        return;
    }
    if (room < 5) room = 5;
    int head = (room - 3) / 2;
    int tail = room - 3 - head;
    t.append(s, head);
    t.append("...");
    t.append(s + n - tail, tail);
}

// One piece of a message: a fixed text, or a path that may be shortened.
struct MessagePiece {
    const char* text;
    int length;
    bool shortenable;
};

inline MessagePiece fixedPiece(const char* text) { return {text, static_cast<int>(std::strlen(text)), false}; }
inline MessagePiece pathPiece(const char* text) { return {text, static_cast<int>(std::strlen(text)), true}; }
template <int M>
MessagePiece fixedPiece(const Text<M>& text) { return {text.data(), text.size(), false}; }

// Appends the first `count` pieces in order. The paths share the room that
// the fixed pieces leave: a path that fits its share is written whole and
// leaves the rest to the others; each keeps at least a few characters of both
// its ends.
template <int N, int K>
void appendPieces(Text<N>& t, const MessagePiece (&pieces)[K], int count) {
    constexpr int leastRoom = 24;
    if (count > K) count = K;
    int room = N - t.size();
    int open = 0;
    bool whole[K] = {};
    for (int i = 0; i < count; ++i) {
        if (pieces[i].shortenable) ++open;
        else room -= pieces[i].length;
    }
    for (bool settled = false; !settled && open > 0;) {
        settled = true;
        for (int i = 0; i < count; ++i) {
            if (!pieces[i].shortenable || whole[i] || pieces[i].length > room / open) continue;
            whole[i] = true;
            room -= pieces[i].length;
            --open;
            settled = false;
            if (open == 0) break;
        }
    }
    int share = open > 0 ? room / open : 0;
    if (share < leastRoom) share = leastRoom;
    for (int i = 0; i < count; ++i) {
        if (pieces[i].shortenable && !whole[i]) appendShortened(t, pieces[i].text, pieces[i].length, share);
        else t.append(pieces[i].text, pieces[i].length);
    }
}
