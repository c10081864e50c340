/*
 * Turns the value text of configuration lines into flags, a character code and text fields.
 * Unusable numbers leave the old setting in place. readField consumes what it reads from `rest`,
 * so repeated calls walk along one line.
 */
#include "config/config_values.h"

#include <cstdint>

#include "core/messages.h"

namespace {

// The decimal number of the first `count` characters, false when they are not
// all digits or the number exceeds the largest 32-bit signed value.
bool parseDecimal(const char* chars, int count, int32_t& number) {
    int64_t value = 0;
    for (int i = 0; i < count; ++i) {
        if (!isDigit(chars[i])) return false;
        value = value * 10 + (chars[i] - '0');
        // Checking after each digit keeps the 64-bit value from overflowing, however many digits
        // follow.
        if (value > INT32_MAX) return false;
    }
    number = static_cast<int32_t>(value);
    return true;
}

bool cutTo(LongText& field, int maxLength) {
    bool cut = field.size() > maxLength;
    field.truncate(maxLength);
    return cut;
}

}  // namespace

void readOnOff(Flag& flag, const LongText& value) {
    // Only three characters are compared, in either case; any other value, even an empty one, sets
    // the flag.
    bool off = value.size() >= 3 && upcaseChar(value[0]) == 'O' && upcaseChar(value[1]) == 'F' &&
               upcaseChar(value[2]) == 'F';
    flag = !off;
}

void readInsertChar(unsigned char& insertChar, const char* value, int length) {
    if (length <= 0) return;
    if (!isDigit(value[0])) {
        insertChar = static_cast<unsigned char>(value[0]);
        return;
    }
    int count = length < 79 ? length : 79;
    int32_t number;
    // "65" stores 'A' and "300" stores 300 & 0xFF = 44, a comma; "6x" changes nothing.
    if (parseDecimal(value, count, number)) insertChar = static_cast<unsigned char>(number & 0xFF);
}

bool readField(LongText& rest, int maxLength, const FileName& foundName, LongText& field) {
    int skipped = 0;
    while (skipped < rest.size() && (rest[skipped] == ' ' || rest[skipped] == ',')) ++skipped;
    rest.removeFront(skipped);
    field.clear();
    if (rest.empty()) return false;

    char quote = rest[0];
    if (quote != '"' && quote != '\'') {
        // An unquoted field takes the whole rest, commas included, so later fields come out empty.
        field.assign(rest);
        rest.clear();
        return cutTo(field, maxLength);
    }
    rest.removeFront(1);
    int closing = rest.find(quote);
    if (closing < 0) {
        LongText message;
        message.assign("Unmatched ");
        message.append(quote);
        message.append(" in input line of ");
        message.append(foundName);
        reportMessage(MessageKind::Warning, message);
        field.assign(rest);
        rest.clear();
    } else {
        field.assign(rest.data(), closing);
        // From "AB","CD" this leaves ,"CD" and the next call skips the comma.
        rest.removeFront(closing + 1);
    }
    return cutTo(field, maxLength);
}
