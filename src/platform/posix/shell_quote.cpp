// POSIX only: building the `sh -c` text of a command line. The command is read
// the way the shell will read it, so that each inserted value, and each drive
// path written in the template, can be quoted for the place it lands in.
#include "platform/posix/shell_quote.h"

#include <cstring>

#include "platform/posix/posix.h"

namespace platform::posix {
namespace {

// The three quoting places a value can be written into safely.
enum class Place { Bare, Single, Double };

// Stretches the shell reads by other rules. A value inside one of them cannot be
// made plain data by the quoting of the three places, so such a command is not run.
enum class Mode {
    Normal,
    Backtick,    // `...`: ends at the next unescaped backtick
    Comment,     // # ...: ends at a line end; values in it are left out
    Unmodelled,  // after $( ${ or $': the shells differ too much to follow
};

struct Reader {
    const char* command;
    int length;
    const InsertedValues* inserted;
    const DriveLookup* drives;

    char* out;
    int capacity;
    int written;
    bool overflow;

    Place place;
    Mode mode;
    Place backtickOuter;
    bool atDriveWordStart;  // a drive path written in the template may begin here
    bool atShellWordStart;  // a '#' here starts a comment
    char missingDrive;      // a drive path named this letter, which no drive has
    char valueReadAsCode;   // the selector of a value that stands where the shell reads code
    char several[256];      // a file name that several entries answer to; empty: none

    char hostPath[hostPathCapacity];
    char dosName[256];
};

void put(Reader& r, char c) {
    if (r.written >= r.capacity) {
        r.overflow = true;
        return;
    }
    r.out[r.written++] = c;
}

void put(Reader& r, const char* s, int n) {
    for (int i = 0; i < n; ++i) put(r, s[i]);
}

// The non-empty value that begins at pos, or null. An empty value inserts nothing
// in every place, so it is as if it were not there.
const InsertedValue* valueAt(const Reader& r, int pos, int* length) {
    if (!r.inserted) return nullptr;
    for (int i = 0; i < r.inserted->count; ++i) {
        const InsertedValue& item = r.inserted->items[i];
        if (item.start != pos || item.length == 0) continue;
        int n = item.length;
        if (n > r.length - pos) n = r.length - pos;
        if (n <= 0) continue;
        *length = n;
        return &item;
    }
    return nullptr;
}

bool namesFile(char variable) {
    return variable == 'F' || variable == 'O' || variable == 'M' || variable == 'T';
}

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool isDriveWordStarter(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '<' || c == '>' || c == '|' || c == '=' ||
           c == ',' || c == ';' || c == '(';
}

// A DOS name holds no "," or "=", so they end the word as they start the next
// one: "masm E:A.ASM,E:A.OBJ;" names two files.
bool endsDriveWord(char c) {
    return c == ',' || c == '=' || c == ' ' || c == '\t' || c == '\n' || c == '<' || c == '>' || c == '|' || c == '&' ||
           c == ';' || c == '(' || c == ')' || c == '"' || c == '\'' || c == '`';
}

bool isShellWordStarter(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == ';' || c == '&' || c == '|' || c == '(' ||
           c == ')' || c == '<' || c == '>';
}

// Writes text so that the shell, reading it in the given place, takes exactly
// these bytes.
void putQuoted(Reader& r, const char* s, int n) {
    if (r.place == Place::Double) {
        for (int i = 0; i < n; ++i) {
            char c = s[i];
            if (c == '$' || c == '`' || c == '"' || c == '\\') put(r, '\\');
            put(r, c);
        }
        return;
    }
    // An empty value outside quotes adds no empty argument.
    if (n == 0) return;
    if (r.place == Place::Bare) put(r, '\'');
    for (int i = 0; i < n; ++i) {
        if (s[i] == '\'') {
            put(r, "'\\''", 4);
            continue;
        }
        put(r, s[i]);
    }
    if (r.place == Place::Bare) put(r, '\'');
}

// A file name that has no host path because several entries answer to it,
// none spelled as it is: noted, the first, so that the command is not run on
// a name that is neither of them.
void noteIfSeveral(Reader& r, const char* name, int length) {
    if (r.several[0] || !r.drives->matchesSeveral || !r.drives->matchesSeveral(name, length)) return;
    int n = length < static_cast<int>(sizeof r.several) - 1 ? length : static_cast<int>(sizeof r.several) - 1;
    std::memcpy(r.several, name, static_cast<size_t>(n));
    r.several[n] = '\0';
}

// The text a value stands for on this host: a file name becomes the host path
// it names; one whose drive does not exist is passed on as written.
const char* hostTextOf(Reader& r, const InsertedValue& item, int length, int* textLength) {
    const char* raw = r.command + item.start;
    *textLength = length;
    if (!namesFile(item.variable)) return raw;
    if (!r.drives->hostPathOf(raw, length, r.hostPath, hostPathCapacity)) {
        noteIfSeveral(r, raw, length);
        return raw;
    }
    *textLength = static_cast<int>(strnlen(r.hostPath, hostPathCapacity));
    return r.hostPath;
}

// A drive path written in the template begins with a letter and a colon. The
// letter may also be the whole value of $D, so that "$D:$P$N.OBJ" names a file
// on the source's own drive. A letter that no drive has is noted: written as it
// stands, the path would name a file in the current directory called "E:...".
bool startsDriveWord(Reader& r, int pos) {
    if (pos + 1 >= r.length || r.command[pos + 1] != ':') return false;
    int length = 0;
    if (valueAt(r, pos + 1, &length)) return false;
    char letter = r.command[pos];
    if (!isLetter(letter)) return false;
    const InsertedValue* item = valueAt(r, pos, &length);
    if (item && (item->variable != 'D' || length != 1)) return false;
    if (r.drives->driveExists(letter)) return true;
    if (r.missingDrive == '\0') r.missingDrive = upcaseChar(letter);
    return false;
}

// The word runs to the first template character that ends it. A value inside it
// never ends it: its DOS text becomes part of the one DOS name that the whole
// word stands for (so "E:$N.OBJ" is a single host path), and the word is
// converted and quoted as a whole. Returns the position after the word.
int putDriveWord(Reader& r, int pos) {
    int n = 0;
    while (pos < r.length) {
        int length = 0;
        if (valueAt(r, pos, &length)) {
            if (n + length > static_cast<int>(sizeof r.dosName)) break;
            std::memcpy(r.dosName + n, r.command + pos, static_cast<size_t>(length));
            n += length;
            pos += length;
            continue;
        }
        if (endsDriveWord(r.command[pos]) || n == static_cast<int>(sizeof r.dosName)) break;
        r.dosName[n++] = r.command[pos++];
    }
    if (r.drives->hostPathOf(r.dosName, n, r.hostPath, hostPathCapacity)) {
        putQuoted(r, r.hostPath, static_cast<int>(strnlen(r.hostPath, hostPathCapacity)));
        return pos;
    }
    noteIfSeveral(r, r.dosName, n);
    putQuoted(r, r.dosName, n);
    return pos;
}

// A "$" of the template, outside single quotes. Returns the position after what
// was taken.
int putDollar(Reader& r, int pos) {
    int length = 0;
    // Glued to a value, the "$" would let the value's first characters name a
    // parameter to expand: it is written as a plain dollar sign instead.
    if (pos + 1 < r.length && valueAt(r, pos + 1, &length)) {
        put(r, "\\$", 2);
        return pos + 1;
    }
    put(r, '$');
    if (pos + 1 >= r.length) return pos + 1;
    char next = r.command[pos + 1];
    if (next == '(' || next == '{' || (next == '\'' && r.place == Place::Bare)) r.mode = Mode::Unmodelled;
    return pos + 1;
}

// A backslash of the template outside single quotes; it escapes the character
// after it. Returns the position after what was taken.
int putBackslash(Reader& r, int pos) {
    int length = 0;
    const InsertedValue* item = pos + 1 < r.length ? valueAt(r, pos + 1, &length) : nullptr;
    if (!item) {
        put(r, r.command + pos, pos + 1 < r.length ? 2 : 1);
        return pos + 2;
    }
    // Before a value the backslash would escape the quoting that makes the value
    // plain data. The shell's own reading is kept: outside quotes "\c" is c, so the
    // backslash goes; inside "..." it stays unless it escapes the value's first
    // character.
    if (r.place == Place::Bare) return pos + 1;
    int textLength = 0;
    const char* text = hostTextOf(r, *item, length, &textLength);
    char first = text[0];
    if (first != '$' && first != '`' && first != '"' && first != '\\' && first != '\n') put(r, '\\');
    return pos + 1;
}

// One character of the template in the normal reading. Returns the position
// after what was taken.
int putTemplateChar(Reader& r, int pos) {
    char c = r.command[pos];
    bool driveStarter = isDriveWordStarter(c);
    bool shellStarter = r.place == Place::Bare && isShellWordStarter(c);
    int next = pos + 1;
    if (r.place == Place::Single) {
        put(r, c);
        if (c == '\'') r.place = Place::Bare;
    } else if (c == '\\') {
        next = putBackslash(r, pos);
        driveStarter = false;
        shellStarter = false;
    } else if (c == '$') {
        next = putDollar(r, pos);
    } else if (c == '`') {
        put(r, c);
        r.mode = Mode::Backtick;
        r.backtickOuter = r.place;
    } else if (c == '"') {
        put(r, c);
        r.place = r.place == Place::Double ? Place::Bare : Place::Double;
    } else if (c == '\'' && r.place == Place::Bare) {
        put(r, c);
        r.place = Place::Single;
    } else if (c == '#' && r.place == Place::Bare && r.atShellWordStart) {
        put(r, c);
        r.mode = Mode::Comment;
    } else {
        put(r, c);
    }
    r.atDriveWordStart = driveStarter;
    r.atShellWordStart = shellStarter;
    return next;
}

// One step in the normal reading: a drive word, a value, or a template character.
int putNormal(Reader& r, int pos) {
    if (r.atDriveWordStart && startsDriveWord(r, pos)) {
        r.atDriveWordStart = false;
        r.atShellWordStart = false;
        return putDriveWord(r, pos);
    }
    int length = 0;
    const InsertedValue* item = valueAt(r, pos, &length);
    if (!item) return putTemplateChar(r, pos);
    int textLength = 0;
    const char* text = hostTextOf(r, *item, length, &textLength);
    putQuoted(r, text, textLength);
    r.atDriveWordStart = false;
    r.atShellWordStart = false;
    return pos + length;
}

// A value that the shell would read as code: the command is not run.
int refuseValue(Reader& r, const InsertedValue& item) {
    r.valueReadAsCode = item.variable;
    return -1;
}

// One step inside `...` or after an unmodelled construct. Returns -1 when a
// value stands there.
int putOpaque(Reader& r, int pos) {
    int length = 0;
    if (const InsertedValue* item = valueAt(r, pos, &length)) return refuseValue(r, *item);
    char c = r.command[pos];
    if (r.mode == Mode::Backtick && c == '\\' && pos + 1 < r.length) {
        if (const InsertedValue* item = valueAt(r, pos + 1, &length)) return refuseValue(r, *item);
        put(r, r.command + pos, 2);
        return pos + 2;
    }
    put(r, c);
    if (r.mode == Mode::Backtick && c == '`') {
        r.mode = Mode::Normal;
        r.place = r.backtickOuter;
        r.atDriveWordStart = false;
        r.atShellWordStart = false;
    }
    return pos + 1;
}

// One step inside a comment: the shell skips it to the line end, so values in it
// are left out rather than given a chance to end it.
int putComment(Reader& r, int pos) {
    int length = 0;
    if (valueAt(r, pos, &length)) return pos + length;
    char c = r.command[pos];
    put(r, c);
    if (c == '\n') {
        r.mode = Mode::Normal;
        r.atDriveWordStart = true;
        r.atShellWordStart = true;
    }
    return pos + 1;
}

}  // namespace

namespace {

int refuse(ShellTextProblem* problem, ShellRefusal why, char named = '\0', const char* name = "") {
    if (!problem) return -1;
    problem->why = why;
    problem->named = named;
    std::strcpy(problem->name, name);
    return -1;
}

}  // namespace

int buildShellText(const char* command, int length, const InsertedValues* inserted,
                   const DriveLookup& drives, char* out, int capacity, ShellTextProblem* problem) {
    static_assert(sizeof(Reader::dosName) > CommandText::capacity, "a drive word is part of one command");
    Reader r;
    r.command = command;
    r.length = length;
    r.inserted = inserted;
    r.drives = &drives;
    r.out = out;
    r.capacity = capacity;
    r.written = 0;
    r.overflow = false;
    r.place = Place::Bare;
    r.mode = Mode::Normal;
    r.backtickOuter = Place::Bare;
    r.atDriveWordStart = true;
    r.atShellWordStart = true;
    r.missingDrive = '\0';
    r.valueReadAsCode = '\0';
    r.several[0] = '\0';

    int pos = 0;
    while (pos < length) {
        switch (r.mode) {
        case Mode::Normal: pos = putNormal(r, pos); break;
        case Mode::Comment: pos = putComment(r, pos); break;
        case Mode::Backtick:
        case Mode::Unmodelled: pos = putOpaque(r, pos); break;
        }
        if (pos < 0) return refuse(problem, ShellRefusal::ValueReadAsCode, r.valueReadAsCode);
        if (r.overflow) return refuse(problem, ShellRefusal::DoesNotFit);
    }
    if (r.missingDrive != '\0') return refuse(problem, ShellRefusal::NoSuchDrive, r.missingDrive);
    if (r.several[0]) return refuse(problem, ShellRefusal::SeveralEntries, '\0', r.several);
    // An argument of the host ends at a NUL byte: the text would not arrive whole.
    if (std::memchr(out, '\0', static_cast<size_t>(r.written))) return refuse(problem, ShellRefusal::HoldsNul);
    return r.written;
}

}  // namespace platform::posix
