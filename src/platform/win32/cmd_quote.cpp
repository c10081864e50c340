// Windows only: the text of a command line for cmd.exe. cmd.exe reads a command
// in two steps: first it replaces every %NAME% of a variable that is set, inside
// double quotes too; then it acts on blanks and & | < > ^ ( ) , ; = outside
// double quotes. The program it starts splits what is left into arguments by the
// C runtime's rules, in which a backslash before a double quote, and a double
// quote right after a closing one, stand for a quote character. So a value goes in
// - as it stands, when it holds only characters that neither step acts on;
// - otherwise in double quotes (inside the template's own, in those), each % of it
//   between a closing and an opening quote, "100"%".C": whatever cmd.exe reads as
//   the name between two % then holds a double quote, which no variable's name
//   has. A value that a % of the template comes before and after without a quote
//   between is quoted for the same reason.
// The quotes written here never stand right after a backslash (they go in front
// of the backslashes), nor right after a closing quote (the two quoted stretches
// become one); backslashes that a value ends with are doubled before a quote of
// the template. No caret is written: on either side of a pipe cmd.exe reads the
// command a second time, without the carets of the first reading, and quotes
// alone hold through both readings. What no quoting makes data is refused: a
// double quote in a value would end the quotes, a CR or an LF the command, and
// a value in quotes between two % of the template would be read as a name.
#include "platform/win32/cmd_quote.h"

#include <cstring>

namespace platform::win32 {
namespace {

struct Reader {
    const char* command;
    int length;
    const InsertedValues* inserted;

    char* out;
    int capacity;
    int written;
    bool overflow;

    bool quoted;           // inside double quotes, as cmd.exe reads the text so far
    bool percentOpen;      // a % written since the last double quote
    int backslashes;       // the backslashes the text ends with
    bool valueBackslash;   // a value wrote some of them
    int closedAt;          // where a closing quote stands that only backslashes follow, or -1
    bool closedByUs;       // that quote is one of ours
};

void put(Reader& r, char c) {
    if (r.written >= r.capacity) {
        r.overflow = true;
        return;
    }
    r.out[r.written++] = c;
    if (c == '\\') {
        ++r.backslashes;
        return;
    }
    if (c == '%') r.percentOpen = true;
    if (c == '"') r.percentOpen = false;
    r.backslashes = 0;
    r.valueBackslash = false;
    r.closedAt = -1;
}

// A quote of ours, in front of the backslashes the text ends with.
void insertQuote(Reader& r) {
    if (r.written >= r.capacity) {
        r.overflow = true;
        return;
    }
    int at = r.written - r.backslashes;
    std::memmove(r.out + at + 1, r.out + at, static_cast<size_t>(r.backslashes));
    r.out[at] = '"';
    ++r.written;
    r.percentOpen = false;
}

// Drops the closing quote that only backslashes follow: the quoted stretch
// before it goes on.
void reopen(Reader& r) {
    std::memmove(r.out + r.closedAt, r.out + r.closedAt + 1, static_cast<size_t>(r.written - r.closedAt - 1));
    --r.written;
    r.closedAt = -1;
    r.quoted = true;
}

void openQuotes(Reader& r) {
    if (r.closedAt >= 0) return reopen(r);
    insertQuote(r);
    r.quoted = true;
}

void closeQuotes(Reader& r) {
    insertQuote(r);
    r.closedAt = r.written - r.backslashes - 1;
    r.closedByUs = true;
    r.quoted = false;
}

// A quote of the template. Right after a closing quote of ours it would only
// open again what we closed: both go.
void putTemplateQuote(Reader& r) {
    if (!r.quoted && r.closedAt >= 0 && r.closedByUs) return reopen(r);
    if (r.valueBackslash)
        for (int n = r.backslashes; n > 0; --n) put(r, '\\');
    put(r, '"');
    r.quoted = !r.quoted;
    if (r.quoted) return;
    r.closedAt = r.written - 1;
    r.closedByUs = false;
}

// The non-empty value that begins at pos, or null.
const InsertedValue* valueAt(const Reader& r, int pos, int& length) {
    if (!r.inserted) return nullptr;
    for (int i = 0; i < r.inserted->count; ++i) {
        const InsertedValue& item = r.inserted->items[i];
        if (item.start != pos || item.length == 0) continue;
        length = item.length < r.length - pos ? item.length : r.length - pos;
        if (length > 0) return &item;
    }
    return nullptr;
}

// What neither of cmd.exe's steps acts on, nor the program's splitting.
bool isPlain(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    if (c >= 0x80) return c != 0xFF;   // 0xFF separates words like a blank
    return std::strchr("\\:._-/$#~{}[]'!?*`", c) != nullptr;
}

bool endsCommand(char c) { return c == '"' || c == '\r' || c == '\n' || c == '\0'; }

// Whether a % comes after pos before any double quote: with a % before the
// value, cmd.exe could read the value as part of a variable's name.
bool percentFollows(const Reader& r, int pos) {
    for (; pos < r.length; ++pos) {
        if (r.command[pos] == '"') return false;
        if (r.command[pos] == '%') return true;
    }
    return false;
}

// The value at pos, of n characters. False when it cannot be written as data.
bool putValue(Reader& r, int pos, int n) {
    const char* text = r.command + pos;
    bool inName = r.percentOpen && percentFollows(r, pos + n);
    if (inName && r.quoted) return false;
    bool plain = !inName;
    for (int i = 0; i < n; ++i) {
        if (endsCommand(text[i])) return false;
        plain = plain && isPlain(static_cast<unsigned char>(text[i]));
    }
    bool ownQuotes = !plain && !r.quoted;
    if (ownQuotes) openQuotes(r);
    for (int i = 0; i < n; ++i) {
        if (text[i] != '%') {
            put(r, text[i]);
            continue;
        }
        closeQuotes(r);
        put(r, '%');
        openQuotes(r);
    }
    if (ownQuotes) closeQuotes(r);
    r.valueBackslash = r.backslashes > 0;
    return true;
}

// One character of the template, or two for a caret that escapes the next.
// Returns the position after what was taken.
int putTemplateChar(Reader& r, int pos) {
    char c = r.command[pos];
    if (c == '"') {
        putTemplateQuote(r);
        return pos + 1;
    }
    if (c != '^' || r.quoted || pos + 1 >= r.length) {
        put(r, c);
        return pos + 1;
    }
    // Before a value the caret would escape what makes the value data; a
    // value's first character is data anyway.
    int length = 0;
    if (valueAt(r, pos + 1, length)) return pos + 1;
    put(r, c);
    put(r, r.command[pos + 1]);
    r.backslashes = 0;   // an escaped character stays right after its caret
    return pos + 2;
}

}  // namespace

int buildCmdText(const char* command, int length, const InsertedValues* inserted, char* out, int capacity,
                 CmdTextProblem& problem) {
    Reader r;
    r.command = command;
    r.length = length;
    r.inserted = inserted;
    r.out = out;
    r.capacity = capacity;
    r.written = 0;
    r.overflow = false;
    r.quoted = false;
    r.percentOpen = false;
    r.backslashes = 0;
    r.valueBackslash = false;
    r.closedAt = -1;
    r.closedByUs = false;
    problem = {CmdRefusal::DoesNotFit, '\0'};

    int pos = 0;
    while (pos < length && !r.overflow) {
        int valueLength = 0;
        const InsertedValue* item = valueAt(r, pos, valueLength);
        if (!item) {
            pos = putTemplateChar(r, pos);
            continue;
        }
        if (!putValue(r, pos, valueLength)) {
            problem = {CmdRefusal::ValueNotData, item->variable};
            return -1;
        }
        pos += valueLength;
    }
    // The command line of a process ends at its first NUL.
    if (r.overflow || std::memchr(out, '\0', static_cast<size_t>(r.written))) {
        problem.why = r.overflow ? CmdRefusal::DoesNotFit : CmdRefusal::HoldsNul;
        return -1;
    }
    return r.written;
}

}  // namespace platform::win32
