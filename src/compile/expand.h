// Filling in the $-variables of a template.
#pragma once

#include "base/text.h"
#include "platform/platform.h"

// Expands the text in place, cut to its own capacity. When `inserted` is given,
// it receives where each variable's value landed in the result. Returns whether
// the expansion was cut: a text cut short is no longer what it was written to
// say, and each caller decides what the user is told.
[[nodiscard]] bool expandTemplate(char* chars, unsigned char& length, int capacity, platform::InsertedValues* inserted);

template <int N>
[[nodiscard]] bool expandTemplate(Text<N>& text, platform::InsertedValues* inserted = nullptr) {
    return expandTemplate(text.chars, text.length, N, inserted);
}
