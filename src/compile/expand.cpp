#include "compile/expand.h"

#include "core/config_block.h"
#include "core/run_state.h"

namespace {

// Where a value comes from; `chars` is null when the selector names no variable.
struct Value {
    const char* chars;
    int length;
};

template <int N>
Value valueOf(const Text<N>& text) { return {text.data(), text.size()}; }

// $1 ... $9: the parameters after FILE; one that does not exist is empty.
Value parameterValue(int digit, Text<127>& holder) {
    holder.clear();
    int index = runState.paramIndex + digit;
    // Beyond the last parameter the platform gives an empty one.
    if (index >= 0) platform::parameter(index, holder);
    return valueOf(holder);
}

Value lookUpVariable(char selector, Text<127>& holder) {
    static char insertByte;
    switch (selector) {
    case 'C': return valueOf(runState.errorColText);
    case 'D': return valueOf(runState.sourceDrive);
    case 'E': return valueOf(runState.sourceExt);
    case 'F': return valueOf(runState.sourceFile);
    case 'I':
        // Exactly one byte, whatever its value, 0 included.
        insertByte = static_cast<char>(config.insertChar);
        return {&insertByte, 1};
    case 'K': return valueOf(runState.errorNumberText);
    case 'L': return valueOf(runState.leadInText);
    case 'M': return valueOf(config.macroFileName);
    case 'N': return valueOf(runState.sourceName);
    case 'O': return valueOf(config.errorFileName);
    case 'P': return valueOf(runState.sourceDir);
    case 'R': return valueOf(runState.errorLineText);
    case 'S': return valueOf(runState.errorRowText);
    case 'T': return valueOf(config.tempFileName);
    case 'U': return valueOf(runState.uniqueText);
    default: break;
    }
    if (selector >= '1' && selector <= '9') return parameterValue(selector - '0', holder);
    return {nullptr, 0};
}

void recordValue(platform::InsertedValues* inserted, int start, int length, char selector) {
    if (!inserted || inserted->count >= static_cast<int>(sizeof inserted->items / sizeof inserted->items[0]))
        return;
    platform::InsertedValue& item = inserted->items[inserted->count++];
    item.start = static_cast<unsigned char>(start);
    item.length = static_cast<unsigned char>(length);
    item.variable = selector;
}

// After the caller's cut, no recorded value may reach past the end of the text.
void cutRecordedValues(platform::InsertedValues* inserted, int finalLength) {
    if (!inserted) return;
    int kept = 0;
    for (int i = 0; i < inserted->count; ++i) {
        platform::InsertedValue item = inserted->items[i];
        if (item.start > finalLength) continue;
        if (item.start + item.length > finalLength)
            item.length = static_cast<unsigned char>(finalLength - item.start);
        inserted->items[kept++] = item;
    }
    inserted->count = kept;
}

}  // namespace

bool expandTemplate(char* chars, unsigned char& length, int capacity, platform::InsertedValues* inserted) {
    if (inserted) inserted->count = 0;
    LongText result;
    result.clear();
    Text<127> holder;

    // The template is read straight from the caller's text: the result is built
    // apart from it, so a value is never scanned again for "$".
    int pos = 0;
    int end = length;
    int wanted = 0;   // the length the expansion would have uncut
    while (pos < end) {
        if (chars[pos] != '$') {
            result.append(chars[pos]);
            ++wanted;
            ++pos;
            continue;
        }
        if (pos + 1 == end) break;   // a "$" that ends the template vanishes
        char selector = upcaseChar(chars[pos + 1]);
        pos += 2;
        if (selector == '$') {
            // The user's own "$": template text, not an inserted value.
            result.append('$');
            ++wanted;
            continue;
        }
        Value value = lookUpVariable(selector, holder);
        if (!value.chars) continue;
        int start = result.size();
        result.append(value.chars, value.length);
        wanted += value.length;
        recordValue(inserted, start, result.size() - start, selector);
    }

    int finalLength = result.size() < capacity ? result.size() : capacity;
    std::memmove(chars, result.data(), static_cast<size_t>(finalLength));
    length = static_cast<unsigned char>(finalLength);
    cutRecordedValues(inserted, finalLength);
    return wanted > finalLength;
}
