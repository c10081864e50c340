// The rules by which a configuration-file value sets a flag, the insertion
// character or one field of an extension line.
#pragma once

#include "base/text.h"
#include "core/config_block.h"

// Off exactly when the value begins with "OFF" in any case; any other value,
// the empty one included, turns the flag on.
void readOnOff(Flag& flag, const LongText& value);

// A value beginning with a digit must be a decimal number of at most
// 2147483647 in its first 79 characters, stored modulo 256; otherwise it
// changes nothing. Any other value gives its first character; an empty one
// changes nothing.
void readInsertChar(unsigned char& insertChar, const char* value, int length);
template <int N>
void readInsertChar(unsigned char& insertChar, const Text<N>& value) {
    readInsertChar(insertChar, value.data(), value.size());
}

// Takes the next field of an extension line off the front of `rest`: blanks
// and commas skipped, then a text in single or double quotes, or else the
// whole rest. A missing closing quote is reported, naming the file, and the
// field is the whole rest. The field is cut to maxLength; returns whether it was.
bool readField(LongText& rest, int maxLength, const FileName& foundName, LongText& field);
